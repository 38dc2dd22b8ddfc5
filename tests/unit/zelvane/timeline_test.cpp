// The candidates for the timeline and the flattening of storylines into cuts.
#include "Zelvane/timeline/timeline.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Zelvane/fcpxml/fcpxml_reader.h"

namespace {

namespace fs = std::filesystem;
using zelvane::Moment;

const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";

zelvane::FcpxmlFacts scanned(const std::string& fixture) {
    return zelvane::scan_fcpxml(fixtures / fixture, zelvane::max_fcpxml_bytes);
}

struct Row {
    Moment at, end, multicam_at;
    std::size_t excerpt;
};

std::vector<Row> rows(const std::vector<zelvane::FlatCut>& cuts) {
    std::vector<Row> result;
    for (const auto& cut : cuts) result.push_back({cut.at, cut.end, cut.multicam_at, cut.excerpt});
    return result;
}

bool operator==(const Row& a, const Row& b) {
    return a.at == b.at && a.end == b.end && a.multicam_at == b.multicam_at && a.excerpt == b.excerpt;
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.at.num << "/" << row.at.den << ".." << row.end.num << "/" << row.end.den << " mc "
         << row.multicam_at.num << "/" << row.multicam_at.den << " excerpt " << row.excerpt;
}

Moment s(std::int64_t seconds) {
    return {seconds, 1};
}

// A compound clip used by the main edit through three excerpts, each with its own start inside it:
// the second excerpt starts at the compound's own tcStart, the third skips the first two cuts.
TEST(Timeline, FlattensCompoundClipsThroughEveryExcerpt) {
    const zelvane::FcpxmlFacts facts = scanned("compound_excerpts.fcpxml");
    const std::vector<zelvane::Storyline> storylines = zelvane::storylines(facts);
    // No project; "Interview" is used by the main edit, so the main edit is the only one.
    ASSERT_EQ(storylines.size(), 1u);
    EXPECT_EQ(storylines[0].kind, zelvane::Storyline::Kind::compound);
    EXPECT_EQ(storylines[0].sequence->name, "EAS-201-Main");
    const std::vector<zelvane::FlatCut> cuts = zelvane::flatten(facts, storylines[0]);
    EXPECT_EQ(
        rows(cuts),
        (std::vector<Row>{
            {s(0), s(2), s(4), 1}, {s(2), s(5), s(6), 1}, {s(5), s(8), s(2), 3}, {s(8), s(12), s(14), 5}}));
    // The second excerpt shows the first mc-clip again.
    EXPECT_EQ(cuts[0].clip, cuts[2].clip);
}

TEST(Timeline, ListsTheCandidatesThatYieldCuts) {
    const struct {
        const char* fixture;
        std::vector<std::string> names;
        std::vector<std::size_t> cuts;
        std::vector<Moment> lengths;
    } cases[] = {
        // The first project has no mc-clip; the others' lengths run to their last cut.
        {"two_projects.fcpxml", {"Main Edit", "Alternate"}, {2, 3}, {s(4), s(6)}},
        {"compound_excerpts.fcpxml", {"EAS-201-Main"}, {4}, {s(12)}},
        {"event_only.fcpxml", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::vector<std::string> names;
        std::vector<std::size_t> cuts;
        std::vector<Moment> lengths;
        for (const auto& candidate : zelvane::timeline_candidates(scanned(c.fixture))) {
            names.push_back(candidate.name);
            cuts.push_back(candidate.cuts);
            lengths.push_back(candidate.length);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(cuts, c.cuts);
        EXPECT_EQ(lengths, c.lengths);
    }
}

// A compound clip that contains itself is refused, not followed for ever.
TEST(Timeline, RefusesCompoundClipsInsideThemselves) {
    const std::string text =
        R"(<fcpxml><resources><media id="loop" name="Loop"><sequence><spine>)"
        R"(<ref-clip ref="loop" offset="0s" duration="5s"/></spine></sequence></media></resources>)"
        R"(<library><event name="E"><ref-clip ref="loop"/></event></library></fcpxml>)";
    const zelvane::FcpxmlFacts facts = zelvane::scan_fcpxml_bytes(text);
    ASSERT_EQ(facts.compounds.size(), 1u);
    EXPECT_THROW(zelvane::flatten(facts, {zelvane::Storyline::Kind::compound, &facts.compounds[0]}),
                 zelvane::TooDeep);
}

// A time that cannot be read is reported even where the excerpt does not show it, as the cut it
// belongs to.
TEST(Timeline, ReportsAnUnreadableTimeOutsideTheExcerpt) {
    const std::string text =
        R"(<fcpxml><resources><media id="mc" name="MC"><multicam><mc-angle name="A" angleID="a"/></multicam>)"
        R"(</media><media id="cc" name="Inner"><sequence><spine>)"
        R"(<mc-clip ref="mc" offset="0s" duration="5s"><mc-source angleID="a"/></mc-clip>)"
        R"(<mc-clip ref="mc" offset="5s" duration="5s" start="later"><mc-source angleID="a"/></mc-clip>)"
        R"(</spine></sequence></media><media id="main" name="Main"><sequence><spine>)"
        R"(<ref-clip ref="cc" offset="0s" start="0s" duration="2s"/></spine></sequence></media></resources>)"
        R"(<library><event name="E"><ref-clip ref="main"/></event></library></fcpxml>)";
    const zelvane::FcpxmlFacts facts = zelvane::scan_fcpxml_bytes(text);
    const std::vector<zelvane::Storyline> storylines = zelvane::storylines(facts);
    ASSERT_EQ(storylines.size(), 1u);
    try {
        zelvane::flatten(facts, storylines[0]);
        ADD_FAILURE() << "the unreadable start passed";
    } catch (const zelvane::StoryTimeError& failure) {
        EXPECT_EQ(failure.value, "later");
        EXPECT_EQ(failure.attribute, "start");
        EXPECT_EQ(failure.cut, 2u);
    }
}

// A compound clip an event lists is a timeline of its own unless a project or another listed
// clip reaches it, through any number of compound clips and at any depth of their storylines;
// reaching itself does not count, a clip that no event lists passes the reach on.
TEST(Timeline, ListsTheCompoundClipsThatNoOtherListedClipUses) {
    const auto compound = [](const std::string& id, const std::string& spine) {
        return "<media id=\"" + id + "\" name=\"" + id + "\"><sequence><spine>" + spine +
               "</spine></sequence></media>";
    };
    const auto ref = [](const std::string& id) {
        return "<ref-clip ref=\"" + id + "\" offset=\"0s\" duration=\"1s\"/>";
    };
    const std::string text =
        "<fcpxml><resources>" + compound("c1", "<gap offset=\"0s\" duration=\"1s\">" + ref("c2") + "</gap>") +
        compound("c2", ref("c3")) + compound("c3", "") + compound("c4", ref("c4")) +
        compound("c5", ref("c1")) + compound("c6", "") + compound("c7", "") + compound("c8", ref("c7")) +
        compound("c9", ref("c10")) + compound("c10", ref("c9")) + compound("c11", ref("c8")) +
        "</resources><library><event name=\"E\"><project name=\"P\"><sequence><spine>" + ref("c6") +
        "</spine></sequence></project>"
        "<ref-clip ref=\"c3\"/><ref-clip ref=\"c1\"/><ref-clip ref=\"c2\"/><ref-clip ref=\"c4\"/>"
        "<ref-clip ref=\"c5\"/><ref-clip ref=\"c6\"/><ref-clip ref=\"c7\"/><ref-clip ref=\"c9\"/>"
        "<ref-clip ref=\"c10\"/><ref-clip ref=\"c5\"/><ref-clip ref=\"nothing\"/></event></library></fcpxml>";
    const zelvane::FcpxmlFacts facts = zelvane::scan_fcpxml_bytes(text);
    std::vector<std::string> names;
    for (const zelvane::Storyline& storyline : zelvane::storylines(facts))
        names.push_back(storyline.sequence->name);
    // c1, c2, c3 are reached from c5; c6 from the project; c9 and c10 from each other. c7 is
    // reached only through c8, which no event lists, and c8 only from c11, which none lists either.
    EXPECT_EQ(names, (std::vector<std::string>{"P", "c4", "c5", "c7"}));
}

// Runs `body` on a thread of its own with a stack of `bytes`, and rethrows what it threw.
void on_small_stack(std::size_t bytes, const std::function<void()>& body) {
    struct Call {
        const std::function<void()>* body;
        std::exception_ptr failure;
    } call{&body, nullptr};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        Call& c = *static_cast<Call*>(argument);
        try {
            (*c.body)();
        } catch (...) {
            c.failure = std::current_exception();
        }
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &call), 0);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    if (call.failure) std::rethrow_exception(call.failure);
}

const std::string one_angle =
    R"(<media id="mc" name="MC"><multicam><mc-angle name="A" angleID="a"/></multicam></media>)";

std::string mc_clip(std::size_t offset) {
    return "<mc-clip ref=\"mc\" offset=\"" + std::to_string(offset) +
           "s\" duration=\"1s\"><mc-source angleID=\"a\"/></mc-clip>";
}

std::string project(const std::string& resources, const std::string& spine) {
    return R"(<fcpxml><resources><format id="r1" frameDuration="100/2500s"/>)" + one_angle + resources +
           R"(</resources><library><event name="E"><project name="P"><sequence format="r1"><spine>)" + spine +
           "</spine></sequence></project></event></library></fcpxml>";
}

// A chain of 100 000 compound clips, each holding the next, walked on a 1 MB stack: the walk for
// the compound clips that others use follows it link by link, and the flattening stops at its
// depth limit before it goes deeper.
TEST(Timeline, WalksAChainOfCompoundClipsOnASmallStack) {
    constexpr std::size_t links = 100'000;
    std::string compounds;
    for (std::size_t i = 0; i < links; ++i)
        compounds += "<media id=\"c" + std::to_string(i) + "\" name=\"C\"><sequence><spine>" +
                     (i + 1 < links
                          ? "<ref-clip ref=\"c" + std::to_string(i + 1) + "\" offset=\"0s\" duration=\"1s\"/>"
                          : mc_clip(0)) +
                     "</spine></sequence></media>";
    const zelvane::FcpxmlFacts facts =
        zelvane::scan_fcpxml_bytes(project(compounds, R"(<ref-clip ref="c0" offset="0s" duration="1s"/>)"));
    ASSERT_EQ(facts.compounds.size(), links);
    on_small_stack(1 << 20, [&] {
        const std::vector<zelvane::Storyline> storylines = zelvane::storylines(facts);
        ASSERT_EQ(storylines.size(), 1u);
        EXPECT_EQ(storylines[0].sequence->name, "P");
        try {
            zelvane::candidates(facts);
            ADD_FAILURE() << "a chain deeper than the limit was flattened";
        } catch (const zelvane::UnusableFile& unusable) {
            EXPECT_EQ(unusable.text, "Its compound clips lie inside each other more than 16 levels deep.");
        }
    });
}

// At most 100 000 cuts a timeline, however they come: excerpts of a compound clip multiply its
// cuts (N excerpts of N cuts would give N squared), and the flattening stops at the limit.
TEST(Timeline, RefusesATimelineOfMoreThanAHundredThousandCuts) {
    const auto excerpts = [](std::size_t count, std::size_t cuts) {
        std::string inner, spine;
        for (std::size_t j = 0; j < cuts; ++j) inner += mc_clip(j);
        for (std::size_t k = 0; k < count; ++k)
            spine += "<ref-clip ref=\"cc\" offset=\"" + std::to_string(k * cuts) + "s\" duration=\"" +
                     std::to_string(cuts) + "s\"/>";
        return project(
            "<media id=\"cc\" name=\"CC\"><sequence><spine>" + inner + "</spine></sequence></media>", spine);
    };
    const auto direct = [](std::size_t cuts) {
        std::string spine;
        for (std::size_t j = 0; j < cuts; ++j) spine += mc_clip(j);
        return project("", spine);
    };
    const std::string refused =
        "The timeline \"P\" has more than 100000 cuts; no recording has that many, so the file is damaged or "
        "of another kind.";
    const struct {
        const char* name;
        std::string text;
        std::size_t cuts;  // 0: refused
    } cases[] = {
        {"250 excerpts of 400 cuts", excerpts(250, 400), 100'000},
        {"251 excerpts of 400 cuts", excerpts(251, 400), 0},
        {"317 excerpts of 317 cuts", excerpts(317, 317), 0},
        {"100 001 cuts of its own", direct(100'001), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const zelvane::FcpxmlFacts facts = zelvane::scan_fcpxml_bytes(c.text);
        if (c.cuts > 0) {
            const std::vector<zelvane::TimelineCandidate> found = zelvane::candidates(facts);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].cuts, c.cuts);
            continue;
        }
        try {
            zelvane::candidates(facts);
            ADD_FAILURE() << "flattened";
        } catch (const zelvane::UnusableFile& unusable) {
            EXPECT_EQ(unusable.text, refused);
        }
        EXPECT_THROW(zelvane::flatten(facts, {zelvane::Storyline::Kind::project, &facts.projects[0]}),
                     zelvane::TooManyCuts);
    }
}

// Nested excerpts that show no mc-clip make no cut, but multiply: six levels of compound clips,
// each showing the whole of the next 20 times, would be 64 million excerpts. The flattening stops
// at a million.
TEST(Timeline, RefusesATimelineOfMoreThanAMillionExcerpts) {
    const auto nested = [](int levels, int shown) {
        std::string compounds;
        std::uint64_t length = static_cast<std::uint64_t>(shown);  // the deepest: `shown` gaps of 1 s
        for (int level = levels - 1; level >= 0; --level) {
            std::string spine;
            for (int k = 0; k < shown; ++k)
                spine += level + 1 < levels ? "<ref-clip ref=\"c" + std::to_string(level + 1) +
                                                  "\" offset=\"" + std::to_string(k * length) +
                                                  "s\" duration=\"" + std::to_string(length) + "s\"/>"
                                            : "<gap offset=\"" + std::to_string(k) + "s\" duration=\"1s\"/>";
            compounds += "<media id=\"c" + std::to_string(level) + "\" name=\"C\"><sequence><spine>" + spine +
                         "</spine></sequence></media>";
            if (level + 1 < levels) length *= static_cast<std::uint64_t>(shown);
        }
        return project(compounds, "<ref-clip ref=\"c0\" offset=\"0s\" duration=\"" + std::to_string(length) +
                                      "s\"/>" + mc_clip(length));
    };
    try {
        zelvane::candidates(zelvane::scan_fcpxml_bytes(nested(6, 20)));
        ADD_FAILURE() << "flattened";
    } catch (const zelvane::UnusableFile& unusable) {
        EXPECT_EQ(
            unusable.text,
            "The timeline \"P\" shows compound clips more than 1000000 times; no edit does that, so the "
            "file is damaged or of another kind.");
    }
    // Five levels of 20 are 168 421 excerpts: read, with the one cut of its own.
    const std::vector<zelvane::TimelineCandidate> found =
        zelvane::candidates(zelvane::scan_fcpxml_bytes(nested(5, 20)));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].cuts, 1u);
}

}  // namespace
