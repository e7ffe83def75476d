# The engine's layers depend one way only: Plateforme on nothing of the engine, Installees on
# Plateforme, Actions on both, Store on all. A layer's sub-folders (Installees/Catalogue) belong to
# it. Run as a test: cmake -DSOURCES=<engine/Sources> -P couches.cmake
cmake_minimum_required(VERSION 3.25)
set(permises_Plateforme "Plateforme")
set(permises_Installees "Plateforme;Installees;Enumerations.h")
set(permises_Actions "Plateforme;Installees;Actions;Enumerations.h")

set(fautes "")
foreach(couche Plateforme Installees Actions)
  file(GLOB_RECURSE fichiers "${SOURCES}/${couche}/*.h" "${SOURCES}/${couche}/*.cpp")
  foreach(fichier ${fichiers})
    file(STRINGS "${fichier}" inclusions REGEX "^#include \"")
    foreach(inclusion ${inclusions})
      string(REGEX REPLACE "^#include \"([^\"/]+)[\"/].*" "\\1" tete "${inclusion}")
      # A generated file of moc, next to its source.
      if(tete MATCHES "^moc_")
        continue()
      endif()
      if(NOT tete IN_LIST permises_${couche})
        file(RELATIVE_PATH relatif "${SOURCES}" "${fichier}")
        list(APPEND fautes "${relatif}: ${inclusion}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(fautes)
  list(JOIN fautes "\n  " texte)
  message(FATAL_ERROR "An include goes up the layers:\n  ${texte}")
endif()
