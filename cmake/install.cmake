# What cmake --install puts under the prefix (default /usr/local; --prefix DIR for another):
#   bin/zavrin                                  stripped
#   share/man/man1/zavrin.1
#   share/doc/zavrin/README.md, ARCHITECTURE.md, docs/*.md
#   share/bash-completion/completions/zavrin
# and the tests of these files. Included once from the top-level CMakeLists.txt.

include(GNUInstallDirs)

option(ZAVRIN_INSTALL_STRIP
  "Strip the installed binary even without cmake --install --strip (OFF for packagers who strip themselves)"
  ON)
if(ZAVRIN_INSTALL_STRIP)
  # Read by the strip step of the install(TARGETS) rule below; --strip sets it too.
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  install(CODE "message(STATUS \"Installing a ${CMAKE_BUILD_TYPE} build of zavrin; \
for a Release binary install from a build configured with -DCMAKE_BUILD_TYPE=Release \
(or -DZAVRIN_BUILD_TESTS=OFF)\")")
endif()
install(TARGETS zavrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/share/man/zavrin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The guides, with the layout of the repository so that their links keep working, and the
# JSON Schemas of the report forms (docs/schemas/).
# using_in_go.md is installed with the Go runtime (runtime/go/CMakeLists.txt).
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/ARCHITECTURE.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(EXISTS ${CMAKE_SOURCE_DIR}/docs)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
    FILES_MATCHING PATTERN "*.md" PATTERN "*.json" PATTERN "using_in_go.md" EXCLUDE)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/share/bash-completion/zavrin
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)

if(ZAVRIN_BUILD_TESTS)
  # Installs this build into a fresh prefix and checks every installed file.
  add_test(NAME install_puts_every_file_in_place
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh
      ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  # The man page lists exactly the flags of the binary's help and renders without warnings.
  add_test(NAME man_page_matches_the_flags
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/man_page_test.sh
      $<TARGET_FILE:zavrin> ${CMAKE_SOURCE_DIR}/share/man/zavrin.1)
  # scripts/install-deps.sh against stand-ins for dpkg-query, sudo and apt-get.
  add_test(NAME install_deps_installs_only_what_is_missing
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_deps_test.sh ${CMAKE_SOURCE_DIR})
  # The completion offers the binary's flags and the language files of the input directory.
  add_test(NAME bash_completion_offers_flags_and_languages
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/completion_test.sh
      $<TARGET_FILE:zavrin> ${CMAKE_SOURCE_DIR}/share/bash-completion/zavrin)
endif()
