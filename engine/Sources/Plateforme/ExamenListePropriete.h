#pragma once

#include <QByteArrayView>

namespace Tessolin::Plateforme {

// libplist recurses as deep as a document nests, to build its tree and again to free it, and
// copies an object for every reference to it. So a document reaches it only once these checks
// have shown that the tree it would build stays within both bounds.
inline constexpr int imbricationMaxPropriete = 128;
inline constexpr quint64 objetsMaxPropriete = 1'000'000;

// Follows the XML reader of libplist 2.2 token by token (comments, CDATA sections, processing
// instructions, the DOCTYPE and quoted attributes included) and tracks the tree it would build;
// false as soon as that tree would nest containers deeper than the bound, and for anything
// that reader would not take either.
bool xmlAcceptable(QByteArrayView octets);

// Walks the object graph once, each object once: false when the containers form a cycle, when a
// dictionary key is not a text without NUL, or when the tree with every reference expanded would
// nest deeper than the bound or hold more objects than the bound.
bool binaireAcceptable(QByteArrayView octets);

} // namespace Tessolin::Plateforme
