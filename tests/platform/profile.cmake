# The profile-file layer and the drag setting: real files in temporary directories, a second
# writer process, threads, and a libFuzzer run over the INI parser (built with clang).

add_executable(quorvane_profile_writer profile_writer.cpp profile_writer.h)
target_link_libraries(quorvane_profile_writer PRIVATE quorvane_platform)

# The profile functions against real files, a suite per subject.
foreach(subject read write windows files location)
    quorvane_add_qtest(tst_profile${subject} SOURCES tst_profile${subject}.cpp ProfileFiles.h WindowsReadings.h
        LIBS quorvane_platform_internals)
    set_target_properties(tst_profile${subject} PROPERTIES AUTOMOC ON)
endforeach()
quorvane_add_qtest(tst_profileconcurrency SOURCES tst_profileconcurrency.cpp profile_writer.h
    LIBS quorvane_platform_internals TIMEOUT 300 LABELS slow)
quorvane_add_qtest(tst_dragsetting SOURCES tst_dragsetting.cpp LIBS quorvane_platform)
set_target_properties(tst_profileconcurrency tst_dragsetting PROPERTIES AUTOMOC ON)
add_dependencies(tst_profileconcurrency quorvane_profile_writer)
target_compile_definitions(tst_profileconcurrency PRIVATE
    PROFILE_WRITER="$<TARGET_FILE:quorvane_profile_writer>")

add_test(NAME fuzz_profile
    COMMAND ${QUORVANE_TEST_SESSION} ${CMAKE_CURRENT_SOURCE_DIR}/run_fuzz.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/fuzz_profile 15)
set_tests_properties(fuzz_profile PROPERTIES TIMEOUT 300 LABELS "offscreen;slow")
