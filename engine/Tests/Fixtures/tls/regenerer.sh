#!/bin/sh
# Makes the loopback servers' test authority and its certificate for 127.0.0.1 (valid for a century).
# Run once from this folder; the authority's key is thrown away.
set -eu
jours=36500
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

openssl ecparam -name prime256v1 -genkey -noout -out "$travail/autorite-cle.pem"
openssl req -x509 -new -key "$travail/autorite-cle.pem" -sha256 -days "$jours" \
  -subj "/CN=Tessolin test authority" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -out autorite.pem

openssl ecparam -name prime256v1 -genkey -noout -out serveur-cle.pem
openssl req -new -key serveur-cle.pem -subj "/CN=127.0.0.1" -out "$travail/serveur.csr"
cat > "$travail/extensions" <<FIN
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
FIN
openssl x509 -req -in "$travail/serveur.csr" -CA autorite.pem -CAkey "$travail/autorite-cle.pem" \
  -CAcreateserial -CAserial "$travail/serie" -sha256 -days "$jours" \
  -extfile "$travail/extensions" -out serveur.pem
