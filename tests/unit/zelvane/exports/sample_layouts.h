#pragma once
// Layouts built in code: a 25 fps non-drop shoot of three cameras like the sample shoot, and a
// 29.97 drop-frame one of two cameras, two segments and sources of their own clocks.
#include <string>

#include "Zelvane/timeline/layout.h"

namespace exports_test {

using zelvane::ClipInstance;
using zelvane::FrameClock;
using zelvane::TimecodeFormat;
using zelvane::TimelineCut;
using zelvane::TimelineLayout;

inline const FrameClock pal{{1, 25}, TimecodeFormat::ndf};
inline const FrameClock ntsc_df{{1001, 30000}, TimecodeFormat::df};
inline const FrameClock ntsc_50{{1001, 60000}, TimecodeFormat::ndf};

inline TimelineCut cut(std::int64_t frame, std::int64_t end, int camera, std::string angle,
                       std::size_t segment = 1) {
    TimelineCut c;
    c.frame = frame;
    c.end_frame = end;
    c.camera = camera;
    c.angle = std::move(angle);
    c.audio_camera = camera;
    c.segment = segment;
    return c;
}

inline ClipInstance instance(int camera, std::string angle, std::optional<std::string> media, std::int64_t in,
                             std::int64_t out, std::int64_t source_in, FrameClock source,
                             std::size_t segment = 1) {
    ClipInstance i;
    i.camera = camera;
    i.angle = angle;
    i.clip_name = std::move(angle);
    i.media = std::move(media);
    i.timeline_in = in;
    i.timeline_out = out;
    i.source_in = source_in;
    i.source = source;
    i.segment = segment;
    return i;
}

// 10:00:00:00 is frame 900000 at 25 fps; the cuts are the first five of the sample shoot, every
// clip covers the whole timeline and its media starts on 10:00:00:00 too.
inline TimelineLayout sample_shoot() {
    TimelineLayout layout;
    layout.name = "Shogun Multicam";
    layout.clock = pal;
    layout.start_frame = 900000;
    layout.end_frame = 901128;
    layout.angles = {"CAM1", "CAM2", "CAM3"};
    layout.cuts = {cut(900000, 900216, 1, "CAM1"), cut(900216, 900396, 2, "CAM2"),
                   cut(900396, 900586, 3, "CAM3"), cut(900586, 900868, 1, "CAM1"),
                   cut(900868, 901128, 2, "CAM2")};
    for (int camera = 1; camera <= 3; ++camera) {
        const std::string name = "CAM" + std::to_string(camera);
        layout.instances.push_back(
            instance(camera, name, "/home/ed/Shoot Köln/" + name + ".mov", 900000, 901128, 900000, pal));
        layout.instances.back().media_start = 900000;
    }
    layout.segments = 1;
    return layout;
}

// 01:00:00;00 is frame 107892 at 29.97 drop frame. Camera 1 is the sound angle, on a drop-frame
// card that changes in segment 2; camera 2 records at 59.94 non-drop from 00:00:00:00, its media
// start unknown. The second cut crosses the minute where labels ;00 and ;01 are skipped.
inline TimelineLayout drop_frame_show() {
    TimelineLayout layout;
    layout.name = "Late Show – Zürich, take 2";
    layout.clock = ntsc_df;
    layout.start_frame = 107892;
    layout.end_frame = 107892 + 3000;
    layout.angles = {"Wide", "Close"};
    layout.cuts = {cut(107892, 107892 + 1000, 1, "Wide"), cut(107892 + 1000, 107892 + 2000, 2, "Close"),
                   cut(107892 + 2000, 107892 + 3000, 1, "Wide", 2)};
    layout.cuts[1].audio_camera = 1;
    layout.cuts[2].audio_camera = 1;
    layout.cuts[2].segment = 2;
    layout.instances = {
        instance(1, "Wide", "C:\\Shows\\Zürich\\A001.MOV", 107892, 107892 + 2000, 107892, ntsc_df, 1),
        instance(2, "Close", "C:\\Shows\\Zürich\\B001.MOV", 107892 + 500, 107892 + 2000, 60, ntsc_50, 1),
        instance(1, "Wide", "C:\\Shows\\Zürich\\A002.MOV", 107892 + 2000, 107892 + 3000, 216000, ntsc_df, 2),
        instance(2, "Close", "C:\\Shows\\Zürich\\B001.MOV", 107892 + 2000, 107892 + 3000, 3060, ntsc_50, 2)};
    layout.instances[0].media_start = 107892;
    layout.instances[2].media_start = 215892;
    layout.segments = 2;
    return layout;
}

}  // namespace exports_test
