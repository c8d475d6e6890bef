// The move state's floor items in a running level: the nearest item in
// reach, its prompt, outline and texts, the release when it leaves reach or
// is claimed, and the push of a forbidden item.
#include <gtest/gtest.h>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace floor_items_prompt {}  // namespace floor_items_prompt
