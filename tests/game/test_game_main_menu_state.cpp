// Filled by the main menu's own changes.
#include <gtest/gtest.h>
