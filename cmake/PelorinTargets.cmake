# Helpers so that a new folder is a few lines:
#   pelorin_add_library(Name DEPENDS ...)
#   pelorin_add_kit(Name MODEL a.cpp ... VIEW b.cpp ... DEPENDS ...)
#   pelorin_add_page(Name MODEL a.cpp ... VIEW b.cpp ... DEPENDS ...)
#   pelorin_add_test(Name DEPENDS ... [WRAPPER script WRAPPED Class ...])
# Without SOURCES, a library takes every .cpp/.h in its folder and a test takes every tst_*.cpp (one
# executable per folder, one CTest entry per test class).

set(PELORIN_PCH_HEADERS <QObject> <QString> <QByteArray> <QList> <QHash> <QDateTime> <QPointer> <QCoroTask> <memory> <optional> <expected> <vector> <functional>)

# Three precompiled headers serve the whole tree: the core libraries' and page models' (made by Shared),
# the views' (made by Widgets, with <QWidget>) and the tests' (made by TestSupport, unoptimised like the
# tests). Each is built once; the targets of its kind reuse it, so their flags must stay alike.
function(pelorin_use_pch target kind)
    if(kind STREQUAL "core")
        set(owner Shared)
        set(headers ${PELORIN_PCH_HEADERS})
    elseif(kind STREQUAL "view")
        set(owner Widgets)
        set(headers ${PELORIN_PCH_HEADERS} <QWidget>)
    else()
        set(owner TestSupport)
        set(headers ${PELORIN_PCH_HEADERS} <QTest> <QSignalSpy> ${PROJECT_SOURCE_DIR}/tests/support/TryTurns.h)
    endif()
    if(target STREQUAL owner)
        target_precompile_headers(${target} PRIVATE ${headers})
    else()
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
    # Every class's meta-object code compiles inside its own file, so the target's collected moc unit is
    # empty; loading the precompiled header into it cost seconds a target.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

function(pelorin_set_library_batch target)
    if(PELORIN_LIBRARY_BATCH_SIZE)
        set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${PELORIN_LIBRARY_BATCH_SIZE})
    endif()
endfunction()

function(pelorin_set_flags target)
    if(PELORIN_MOC_WRAPPER)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${PELORIN_MOC_WRAPPER})
    endif()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    if(CCACHE_PROGRAM)
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
    if(PELORIN_UNITY_BUILD)
        # In a batch every file is an included one, and GCC then takes a file-local type inside a coroutine
        # frame for a header's fault.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    if(NOT PELORIN_DEBUG_INFO)
        target_compile_options(${target} PRIVATE -g0)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC collects its garbage each time its heap grows by a share of what it holds, from a floor
        # sized for small files; one of our unity batches holds 0.7 to 2.5 GB, and collected over and
        # over it spent a tenth of its compile there. A 512 MB floor costs a sixth more memory at peak.
        target_compile_options(${target} PRIVATE --param=ggc-min-expand=100 --param=ggc-min-heapsize=524288)
    endif()
    if(PELORIN_OPTIMIZE)
        target_compile_options(${target} PRIVATE ${PELORIN_OPTIMIZE})
    endif()
    if(PELORIN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE QT_DISABLE_DEPRECATED_BEFORE=0x060400 QT_NO_KEYWORDS
                                                 QT_USE_QSTRINGBUILDER)
    if(PELORIN_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined
                                                 # The sanitizers' instrumentation makes GCC's flow analysis
                                                 # report uninitialised reads that cannot happen.
                                                 -Wno-maybe-uninitialized)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# Test code and its helper programs: the code under test is optimised in its libraries; the test code
# itself is not worth the compile time.
# NO_PCH for helper programs that do not link Qt Test and its widgets (the tests' header needs them).
function(pelorin_set_test_flags target)
    cmake_parse_arguments(ARG "NO_PCH" "" "" ${ARGN})
    if(NOT ARG_NO_PCH)
        pelorin_use_pch(${target} test)
    endif()
    pelorin_set_flags(${target})
    target_compile_options(${target} PRIVATE -O0)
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
    if(name STREQUAL "Widgets")
        pelorin_use_pch(${name} view)
    else()
        pelorin_use_pch(${name} core)
    endif()
    pelorin_set_flags(${name})
    pelorin_set_library_batch(${name})
endfunction()

# A page or a kit: `<Name>Model` holds its models and sheet models and may use Core, Gui and Network but
# never Widgets (a widget header there fails to compile); `<Name>` holds the thin views over them and
# links the shared Widgets library. MODEL and VIEW list files relative to the folder. The application
# model, the pane kit and the shell's navigation, being neither kits nor pages, use it directly.
function(pelorin_add_model_and_view name)
    cmake_parse_arguments(ARG "" "" "MODEL;VIEW;DEPENDS" ${ARGN})
    add_library(${name}Model STATIC ${ARG_MODEL})
    target_include_directories(${name}Model PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    target_link_libraries(${name}Model PUBLIC Shared Qt6::Core Qt6::Gui Qt6::Network ${ARG_DEPENDS})
    # Qt's widget headers open with this guard; defining it makes any of them fail to compile here.
    target_compile_definitions(${name}Model PRIVATE QTWIDGETSGLOBAL_H)
    pelorin_use_pch(${name}Model core)
    pelorin_set_flags(${name}Model)
    pelorin_set_library_batch(${name}Model)
    if(ARG_VIEW)
        add_library(${name} STATIC ${ARG_VIEW})
        target_link_libraries(${name} PUBLIC ${name}Model Widgets)
        pelorin_use_pch(${name} view)
        pelorin_set_flags(${name})
        pelorin_set_library_batch(${name})
    endif()
endfunction()

# Stops the configuration when `name` (a kit or a page) names a page's target in its DEPENDS: what two
# pages share belongs in a kit, and a page reaches another through the application model's routes.
function(pelorin_refuse_page_depends name)
    cmake_parse_arguments(ARG "" "" "MODEL;VIEW;DEPENDS" ${ARGN})
    foreach(page ${PELORIN_PAGES})
        foreach(target ${page} ${page}Model)
            if(target IN_LIST ARG_DEPENDS)
                message(FATAL_ERROR "${name} depends on ${target}, a page's target: move what they share into a kit")
            endif()
        endforeach()
    endforeach()
endfunction()

# A kit: what many pages share (a folder of PELORIN_KITS), below the application model, so that it and
# every page may link it.
function(pelorin_add_kit name)
    pelorin_refuse_page_depends(${name} ${ARGN})
    pelorin_add_model_and_view(${name} ${ARGN})
endfunction()

# A page: one folder of PELORIN_PAGES.
function(pelorin_add_page name)
    pelorin_refuse_page_depends(${name} ${ARGN})
    pelorin_add_model_and_view(${name} ${ARGN})
endfunction()

# WRAPPER runs the named test classes (WRAPPED) through a script: `script <executable> <class>`,
# e.g. tests/support/run-with-keyring.sh for a private D-Bus session with an unlocked keyring.
# ENV adds NAME=value pairs to every test's environment: paths of helper programs and fixtures go there
# (read with Test::testPath), never into compile definitions, so no absolute path reaches the compiler.
# HELPERS names helper targets the tests start: each is built before the tests and handed over as
# PELORIN_<TARGET> (upper case, '-' as '_').
function(pelorin_add_test name)
    cmake_parse_arguments(ARG "" "WRAPPER" "SOURCES;DEPENDS;WRAPPED;ENV;HELPERS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    if(NOT ARG_SOURCES MATCHES "tst_")
        return()
    endif()
    set(exe tst_${name})
    add_executable(${exe} ${ARG_SOURCES})
    target_link_libraries(${exe} PRIVATE TestSupport ${ARG_DEPENDS} Qt6::Test)
    pelorin_set_test_flags(${exe})
    set(environment "QT_QPA_PLATFORM=offscreen" "QT_LOGGING_RULES=*.debug=false" ${ARG_ENV})
    foreach(helper ${ARG_HELPERS})
        add_dependencies(${exe} ${helper})
        string(TOUPPER "${helper}" variable)
        string(REPLACE "-" "_" variable "${variable}")
        if(NOT variable MATCHES "^PELORIN_")
            set(variable "PELORIN_${variable}")
        endif()
        list(APPEND environment "${variable}=$<TARGET_FILE:${helper}>")
    endforeach()
    # One CTest entry per test class, so failures name the class and CTest can run them in parallel.
    foreach(src ${ARG_SOURCES})
        get_filename_component(base ${src} NAME_WE)
        if(base MATCHES "^tst_(.+)$")
            if(CMAKE_MATCH_1 IN_LIST ARG_WRAPPED)
                add_test(NAME ${name}.${CMAKE_MATCH_1} COMMAND sh ${ARG_WRAPPER} $<TARGET_FILE:${exe}> ${CMAKE_MATCH_1})
            else()
                add_test(NAME ${name}.${CMAKE_MATCH_1} COMMAND ${exe} ${CMAKE_MATCH_1})
            endif()
            set_tests_properties(${name}.${CMAKE_MATCH_1} PROPERTIES
                ENVIRONMENT "${environment}"
                TIMEOUT 300)
            if("${name}.${CMAKE_MATCH_1}" IN_LIST PELORIN_WAITING_TESTS)
                set_tests_properties(${name}.${CMAKE_MATCH_1} PROPERTIES COST 150)
            endif()
        endif()
    endforeach()
endfunction()
