# Every fuzz target's entry point, linked with a small replay main in the
# ordinary build, runs its committed corpus (fuzz/corpus/NAME) as a test:
# the inputs the fuzzers found stay regression tests in the plain and the
# sanitizer builds, without libFuzzer or clang.
file(GLOB replayed_fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(source ${replayed_fuzz_sources})
  get_filename_component(target ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" corpus ${target})
  add_executable(${target}_replay ${source} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(${target}_replay PRIVATE reader_core)
  add_test(NAME fuzz_replay_${corpus}
    COMMAND ${target}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${corpus})
  set_tests_properties(fuzz_replay_${corpus} PROPERTIES LABELS fuzz_replay TIMEOUT 300)
endforeach()
# Only the key decoder target needs the terminal library.
if(TARGET key_decoder_fuzz_replay)
  target_link_libraries(key_decoder_fuzz_replay PRIVATE console_terminal)
endif()
# The grammar target, and the program target for its books made from an
# EPUB, write their EPUBs with libzip.
if(TARGET epub_grammar_fuzz_replay)
  target_link_libraries(epub_grammar_fuzz_replay PRIVATE PkgConfig::LIBZIP)
endif()
if(TARGET program_fuzz_replay)
  target_link_libraries(program_fuzz_replay PRIVATE PkgConfig::LIBZIP)
endif()

# run-all itself, with stand-in fuzz programs: it keeps what crashes.
add_test(NAME fuzz_run_all COMMAND bash ${PROJECT_SOURCE_DIR}/fuzz/run_all_test.sh ${PROJECT_SOURCE_DIR}/fuzz/run-all)
