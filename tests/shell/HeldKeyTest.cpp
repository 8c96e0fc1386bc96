#include "shell/XcbHotKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct KeyEvent {
    bool press;
    uint32_t time;
};

struct Case {
    std::string name;
    std::vector<KeyEvent> events;
    // What each press is: N a new press, R a repeat.
    std::string presses;
};

class HeldKeyTest : public testing::TestWithParam<Case> { };

TEST_P(HeldKeyTest, TellsNewPressesFromRepeats)
{
    HeldKey key;
    std::string presses;
    for (const KeyEvent& event : GetParam().events) {
        if (event.press)
            presses += key.press(event.time) ? 'N' : 'R';
        else
            key.release(event.time);
    }
    EXPECT_EQ(presses, GetParam().presses);
}

INSTANTIATE_TEST_SUITE_P(Events, HeldKeyTest,
    testing::Values(Case {"detectable_repeat", {{true, 10}, {true, 40}, {true, 60}}, "NRR"},
        // Each repeat a release and a press at one instant, however the reads split them.
        Case {"repeat_as_release_and_press", {{true, 10}, {false, 40}, {true, 40}, {false, 60}, {true, 60}}, "NRR"},
        Case {"released_then_pressed_again", {{true, 10}, {false, 40}, {true, 90}}, "NN"},
        Case {"repeats_then_released_then_pressed_again",
            {{true, 10}, {false, 40}, {true, 40}, {false, 70}, {true, 300}}, "NRN"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
