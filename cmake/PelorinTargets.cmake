# Helpers so that a new folder is a few lines: pelorin_add_library(Name DEPENDS ...) and
# pelorin_add_test(Name DEPENDS ...). Without SOURCES, a library takes every .cpp/.h in its folder
# and a test takes every tst_*.cpp (one executable per folder, one CTest entry per test class).

set(PELORIN_PCH_HEADERS <QObject> <QString> <QByteArray> <QList> <QHash> <QDateTime> <QPointer> <QCoroTask> <memory> <optional> <expected> <vector> <functional>)

function(pelorin_set_flags target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    if(CCACHE_PROGRAM)
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
    if(PELORIN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE QT_DISABLE_DEPRECATED_BEFORE=0x060400 QT_NO_KEYWORDS
                                                 QT_USE_QSTRINGBUILDER)
    if(PELORIN_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

function(pelorin_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PUBLIC_DEPENDS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    if(NOT ARG_SOURCES MATCHES "\\.cpp")
        # A folder whose code has not landed yet: an interface target keeps its dependents linking.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPENDS} ${ARG_DEPENDS})
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPENDS} ${ARG_DEPENDS})
    target_precompile_headers(${name} PRIVATE ${PELORIN_PCH_HEADERS})
    pelorin_set_flags(${name})
endfunction()

function(pelorin_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    if(NOT ARG_SOURCES MATCHES "tst_")
        return()
    endif()
    set(exe tst_${name})
    add_executable(${exe} ${ARG_SOURCES})
    target_link_libraries(${exe} PRIVATE TestSupport ${ARG_DEPENDS} Qt6::Test)
    target_precompile_headers(${exe} PRIVATE ${PELORIN_PCH_HEADERS} <QTest> <QSignalSpy>)
    pelorin_set_flags(${exe})
    # One CTest entry per test class, so failures name the class and CTest can run them in parallel.
    foreach(src ${ARG_SOURCES})
        get_filename_component(base ${src} NAME_WE)
        if(base MATCHES "^tst_(.+)$")
            add_test(NAME ${name}.${CMAKE_MATCH_1} COMMAND ${exe} ${CMAKE_MATCH_1})
            set_tests_properties(${name}.${CMAKE_MATCH_1} PROPERTIES
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false"
                TIMEOUT 300)
        endif()
    endforeach()
endfunction()
