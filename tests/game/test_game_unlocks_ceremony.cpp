// The unlock ceremony: the lock, its sparks, circle, key and text.
#include <gtest/gtest.h>
