// Reel names: what a file name gives, and how clashes and reserved names are resolved.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Zelvane/exports/reel_names.h"
#include "sample_layouts.h"

namespace {

using namespace exports_test;
using zelvane::exports::reel_base;
using zelvane::exports::reel_names;

// One file name and the reel name reel_base must give for it.
struct BaseCase {
    const char* file;
    const char* reel;
};

class ReelBase : public testing::TestWithParam<BaseCase> {};

// From the values below: letters are upper-cased, spaces, dots and brackets dropped and the result
// cut to eight, so "cam 1 (copy).mov" gives CAM1COPY, "Kamera Süd.mp4" gives KAMERASU and
// "Größe.mov" gives GROSSE; a name with no usable letter, or an empty one, falls back to CLIP.
TEST_P(ReelBase, EightUpperCaseLettersAndDigits) {
    EXPECT_EQ(reel_base(GetParam().file), GetParam().reel);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReelBase,
    testing::Values(BaseCase{"CAM1.mov", "CAM1"}, BaseCase{"a001c003_220101.MOV", "A001C003"},
                    BaseCase{"Kamera Süd.mp4", "KAMERASU"}, BaseCase{"Größe.mov", "GROSSE"},
                    BaseCase{"東京.mov", "CLIP"}, BaseCase{"", "CLIP"}, BaseCase{".mov", "MOV"},
                    BaseCase{"clip.final.mxf", "CLIPFINA"}, BaseCase{"cam 1 (copy).mov", "CAM1COPY"},
                    BaseCase{"\xff\xfe"
                             "cam.mov",
                             "CAM"}));

TEST(ReelNames, UniquePerMediaFileInInstanceOrder) {
    TimelineLayout layout;
    int camera = 0;
    // /a/CAM1.mov appears twice, yet the map holds one entry per distinct path.
    for (const char* path :
         {"/a/CAM1.mov", "/b/CAM1.mov", "/c/cam1.MOV", "/a/CAM1.mov", "/d/LONGNAME1.mov", "/e/LONGNAME1.mxf",
          "/f/bl.mov", "/g/AX.mov", "/h/CAM12.mov", "C:\\i\\Ölfeld.mov"})
        layout.instances.push_back(instance(++camera, "A", std::string(path), 0, 10, 0, pal));
    // An instance with no media path gets no reel, so the expected map has no entry for it.
    layout.instances.push_back(instance(++camera, "A", std::nullopt, 0, 10, 0, pal));
    // Clashes take a number from 2 on, appended or replacing the last letter to keep eight
    // (LONGNAM2); BL and AX get a number like names already used, and CAM12.mov becomes CAM122
    // because the second CAM1 already holds CAM12.
    const std::map<std::string, std::string> expected{{"/a/CAM1.mov", "CAM1"},
                                                      {"/b/CAM1.mov", "CAM12"},
                                                      {"/c/cam1.MOV", "CAM13"},
                                                      {"/d/LONGNAME1.mov", "LONGNAME"},
                                                      {"/e/LONGNAME1.mxf", "LONGNAM2"},
                                                      {"/f/bl.mov", "BL2"},
                                                      {"/g/AX.mov", "AX2"},
                                                      {"/h/CAM12.mov", "CAM122"},
                                                      {"C:\\i\\Ölfeld.mov", "OLFELD"}};
    EXPECT_EQ(reel_names(layout), expected);
}

TEST(ReelNames, TheTenthClashStillKeepsEightCharacters) {
    TimelineLayout layout;
    for (int i = 0; i < 11; ++i)
        layout.instances.push_back(
            instance(1, "A", "/card" + std::to_string(i) + "/A001C003.MOV", 0, 10, 0, pal));
    const auto reels = reel_names(layout);
    EXPECT_EQ(reels.at("/card0/A001C003.MOV"), "A001C003");
    EXPECT_EQ(reels.at("/card1/A001C003.MOV"), "A001C002");
    EXPECT_EQ(reels.at("/card2/A001C003.MOV"), "A001C004");  // "...C003" is the first one's
    // From 10 on the number replaces the last two letters; card9 lands on 11 because 3 was skipped
    // for card2.
    EXPECT_EQ(reels.at("/card9/A001C003.MOV"), "A001C011");
    EXPECT_EQ(reels.at("/card10/A001C003.MOV"), "A001C012");
}

}  // namespace
