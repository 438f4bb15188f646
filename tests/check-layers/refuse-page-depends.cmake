cmake_minimum_required(VERSION 3.25)
# Run with cmake -P: a page that names another page's target in DEPENDS stops the configuration; one
# that names a kit and the application model does not. BAD picks the case.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/PelorinTargets.cmake)
set(PELORIN_PAGES Runs RunDetail)
if(BAD)
    pelorin_refuse_page_depends(RunDetail MODEL a.cpp DEPENDS WorkflowsModel RunsModel)
else()
    pelorin_refuse_page_depends(RunDetail MODEL a.cpp DEPENDS WorkflowsModel ApplicationModel Qt6::Concurrent)
endif()
