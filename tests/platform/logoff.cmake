# The log-off guard against a real XSMP session: a small session manager, a client program
# named like the real one (the box's title comes from it), and a driver under CTest.
find_path(QUORVANE_SM_INCLUDE X11/SM/SMlib.h REQUIRED)
find_library(QUORVANE_SM_LIB SM REQUIRED)
find_library(QUORVANE_ICE_LIB ICE REQUIRED)
find_path(QUORVANE_XCB_INCLUDE xcb/xcb.h REQUIRED)
find_library(QUORVANE_XCB_LIB xcb REQUIRED)

add_executable(quorvane_xsmp_manager xsmp_manager.cpp xsmp_manager.h xsmp_callbacks.cpp)
target_include_directories(quorvane_xsmp_manager PRIVATE ${QUORVANE_SM_INCLUDE})
target_link_libraries(quorvane_xsmp_manager PRIVATE ${QUORVANE_SM_LIB} ${QUORVANE_ICE_LIB})

add_executable(quorvane_logoff_client logoff_client.cpp)
target_include_directories(quorvane_logoff_client PRIVATE ${QUORVANE_XCB_INCLUDE})
target_link_libraries(quorvane_logoff_client PRIVATE
    quorvane_platform quorvane_runtime_internals Qt6::Widgets Qt6::Test ${QUORVANE_XCB_LIB})
set_target_properties(quorvane_logoff_client PROPERTIES
    OUTPUT_NAME quorvane
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/logoff-client)

quorvane_add_qtest(tst_logoffguard SOURCES tst_logoffguard.cpp PLATFORM xcb TIMEOUT 120
    LABELS slow)
set_target_properties(tst_logoffguard PROPERTIES AUTOMOC ON)
add_dependencies(tst_logoffguard quorvane_xsmp_manager quorvane_logoff_client quorvane)
target_compile_definitions(tst_logoffguard PRIVATE
    XSMP_MANAGER="$<TARGET_FILE:quorvane_xsmp_manager>"
    LOGOFF_CLIENT="$<TARGET_FILE:quorvane_logoff_client>"
    QUORVANE_BINARY="$<TARGET_FILE:quorvane>"
    WITH_XVFB="${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh")
