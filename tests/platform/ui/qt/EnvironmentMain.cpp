#include "QtTestSupport.h"

// Registered before main runs the tests: Qt must exist before the first test makes a window.
static ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new pdv::test::QtEnvironment);
