#pragma once
// The timeline as Final Cut Pro plays it: which storylines can be the timeline, and the cuts of
// one, with the mc-clips inside compound clips brought onto it.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "fcpxml_facts.h"
#include "moment.h"

namespace zelvane {

/// How deep compound clips may lie inside each other.
inline constexpr int max_compound_depth = 16;

/// The most cuts one timeline may have; flattening a file's excerpts of compound clips could
/// otherwise make the square of its size.
inline constexpr std::size_t max_timeline_cuts = 100'000;

/// The most excerpts of compound clips one timeline may show: excerpts that show no mc-clip make
/// no cut, yet nested ones multiply (six levels of 20 are 64 million), so they are bounded too.
inline constexpr std::size_t max_timeline_excerpts = 1'000'000;

/// A storyline that can be the timeline.
struct Storyline {
    enum class Kind { project, compound };
    Kind kind = Kind::project;
    const SequenceFacts* sequence = nullptr;
};

/// One cut of a storyline: an mc-clip, or the part of one that a ref-clip shows.
struct FlatCut {
    const StoryElement* clip = nullptr;  ///< the mc-clip
    std::size_t number = 0;              ///< which mc-clip of the flattening it is, 1-based
    Moment at;                           ///< where it starts on the timeline
    Moment end;                          ///< where it ends on the timeline
    Moment multicam_at;                  ///< the multicam time it shows at `at`
    std::size_t excerpt = 0;  ///< which run of the storylines it comes from (0: the timeline's own)
};

/// A time value of the storyline that cannot be read. `cut` is the number of the mc-clip it
/// belongs to (0: another element's).
struct StoryTimeError : Failure {
    StoryTimeError(std::string value_, std::string attribute_, std::size_t cut_, const std::string& detail)
        : Failure(detail), value(std::move(value_)), attribute(std::move(attribute_)), cut(cut_) {}
    std::string value, attribute;
    std::size_t cut;
};

/// Compound clips lie deeper than max_compound_depth (or inside themselves).
struct TooDeep : Failure {
    using Failure::Failure;
};

/// A storyline flattens to more than max_timeline_cuts cuts.
struct TooManyCuts : Failure {
    TooManyCuts(std::string timeline_, const std::string& detail)
        : Failure(detail), timeline(std::move(timeline_)) {}
    std::string timeline;  ///< its project's or compound clip's name
};

/// A storyline shows more than max_timeline_excerpts excerpts of compound clips.
struct TooManyExcerpts : TooManyCuts {
    using TooManyCuts::TooManyCuts;
};

/// Every storyline that can be the timeline, in order: each project's sequence in document order,
/// then each compound clip an event lists that no other of them uses, in the event's order.
std::vector<Storyline> storylines(const FcpxmlFacts& facts);

/// The cuts of `storyline`'s primary storyline in timeline order. Throws StoryTimeError, TooDeep,
/// TooManyCuts (TooManyExcerpts among them), or TimeValueError for times whose sums leave 64 bits.
std::vector<FlatCut> flatten(const FcpxmlFacts& facts, const Storyline& storyline);

/// How many cuts a storyline flattens to, where the last one ends on the timeline, and the cuts
/// themselves when they were asked for.
struct CutCount {
    std::size_t cuts = 0;
    Moment last_end;
    std::vector<FlatCut> kept;
};

/// The cuts of `storyline` counted as flatten() lists them, with the same failures; the list is
/// kept only with `keep`.
CutCount count_cuts(const FcpxmlFacts& facts, const Storyline& storyline, bool keep = false);

/// The time `attribute` of `record`, or `absent` when it has none. Throws StoryTimeError (for cut
/// `cut`, 0: no mc-clip's) for a value that is no time.
Moment time_of(const AttributeRecord& record, std::string_view attribute, Moment absent, std::size_t cut);

/// What a chooser shows of one timeline.
struct TimelineCandidate {
    Storyline::Kind kind = Storyline::Kind::project;
    std::string name;
    std::size_t cuts = 0;
    Moment length;  ///< its sequence's duration; absent, up to the end of its last cut
    Storyline storyline;
    /// Its cuts, kept from the count for the reading: the first candidate's only (the one a chooser
    /// preselects); empty for the others, which the reading flattens.
    std::vector<FlatCut> flat;
};

/// The storylines that yield at least one cut, in the order of storylines().
std::vector<TimelineCandidate> timeline_candidates(const FcpxmlFacts& facts);

/// The media resource's compound clip of `id`, or nullptr.
const SequenceFacts* compound_of(const FcpxmlFacts& facts, std::string_view id);
/// The multicam of media `id`, or nullptr.
const MulticamFacts* multicam_of(const FcpxmlFacts& facts, std::string_view id);

}  // namespace zelvane
