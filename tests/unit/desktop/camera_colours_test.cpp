// The one palette every painter of cameras uses.
#include "desktop/camera_colours.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

// Every camera a multicam can have gets a colour of its own, and the names X11 takes are exact.
TEST(CameraColours, SixtyFourCamerasGetDistinctColours) {
    std::set<std::tuple<int, int, int>> seen;
    for (int camera = 1; camera <= 64; ++camera) {
        const desktop::Rgb colour = desktop::camera_colour(camera);
        EXPECT_TRUE(seen.emplace(colour.red, colour.green, colour.blue).second) << camera;
        EXPECT_EQ(desktop::camera_colour(camera), colour) << "the same every time";
    }
    EXPECT_EQ(desktop::colour_name(desktop::camera_colour(1)), "#4e79a7");
    EXPECT_EQ(desktop::colour_name({0, 0x0a, 0xff}), "#000aff");
    // The number on a band stays readable: black on the light colours, white on the dark ones.
    EXPECT_TRUE(desktop::is_light(desktop::camera_colour(6)));   // yellow
    EXPECT_FALSE(desktop::is_light(desktop::camera_colour(1)));  // blue
}

}  // namespace
