# Settings every target of the project links: language level, warnings, sanitizers.
add_library(project_common INTERFACE)
target_compile_features(project_common INTERFACE cxx_std_20)
target_compile_options(project_common INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(project_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING)
if(KORVANE_WERROR)
    target_compile_options(project_common INTERFACE -Werror)
endif()
if(KORVANE_SANITIZE)
    target_compile_options(project_common INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(project_common INTERFACE -fsanitize=address,undefined)
endif()
if(KORVANE_BUILD_FUZZ)
    # Every library is built with the fuzzer's coverage and the sanitizers; only the fuzz
    # programs link libFuzzer itself (fuzz/CMakeLists.txt).
    target_compile_options(project_common INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(project_common INTERFACE -fsanitize=address,undefined)
    # The usual libFuzzer convention: code may trade strength for speed in a fuzz build (the
    # credential store's key derivation, which would otherwise allow a dozen inputs a second).
    target_compile_definitions(project_common INTERFACE FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
endif()
