// Candidates for the timeline: the storylines that can be it, and the compound clips they reach.
#include "timeline.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace zelvane {
namespace {

// The compound clips that the ref-clips anywhere in `spine` name, in document order (repeats kept).
void compounds_named(const FcpxmlFacts& facts, const StoryElement& spine,
                     std::vector<const SequenceFacts*>& named) {
    std::vector<const StoryElement*> open{&spine};
    while (!open.empty()) {
        const StoryElement& element = *open.back();
        open.pop_back();
        for (auto child = element.children.rbegin(); child != element.children.rend(); ++child) {
            if (child->kind == StoryKind::ref_clip)
                if (const auto ref = child->record.find("ref"))
                    if (const SequenceFacts* compound = compound_of(facts, *ref)) named.push_back(compound);
            open.push_back(&*child);
        }
    }
}

// Which compound clips each reaches through its ref-clips, one step at a time; a graph over the
// positions in facts.compounds, each spine walked once.
class CompoundGraph {
public:
    explicit CompoundGraph(const FcpxmlFacts& facts) : facts_(facts), next_(facts.compounds.size()) {}

    // The compounds that `spine` names directly.
    std::vector<std::size_t> named_by(const StoryElement& spine) const {
        std::vector<const SequenceFacts*> named;
        compounds_named(facts_, spine, named);
        std::vector<std::size_t> result;
        result.reserve(named.size());
        for (const SequenceFacts* compound : named)
            result.push_back(static_cast<std::size_t>(compound - facts_.compounds.data()));
        return result;
    }
    const std::vector<std::size_t>& next(std::size_t compound) {
        if (!next_[compound]) next_[compound] = named_by(facts_.compounds[compound].spine);
        return *next_[compound];
    }

private:
    const FcpxmlFacts& facts_;
    std::vector<std::optional<std::vector<std::size_t>>> next_;
};

}  // namespace

const SequenceFacts* compound_of(const FcpxmlFacts& facts, std::string_view id) {
    const std::vector<std::size_t>& found = positions_of(facts.index.compounds_by_id, id);
    return found.empty() ? nullptr : &facts.compounds[found.front()];
}

const MulticamFacts* multicam_of(const FcpxmlFacts& facts, std::string_view id) {
    const std::vector<std::size_t>& found = positions_of(facts.index.multicams_by_id, id);
    return found.empty() ? nullptr : &facts.multicams[found.front()];
}

namespace {

// Which compound clips the projects reach, through any number of compound clips.
std::vector<bool> used_by_projects(const FcpxmlFacts& facts, CompoundGraph& graph) {
    std::vector<bool> used(facts.compounds.size(), false);
    std::vector<std::size_t> open;
    for (const SequenceFacts& project : facts.projects)
        for (std::size_t compound : graph.named_by(project.spine)) open.push_back(compound);
    while (!open.empty()) {
        const std::size_t compound = open.back();
        open.pop_back();
        if (used[compound]) continue;
        used[compound] = true;
        for (std::size_t next : graph.next(compound)) open.push_back(next);
    }
    return used;
}

// The compound clips the events list, each once, in the events' order.
std::vector<std::size_t> listed_compounds(const FcpxmlFacts& facts) {
    std::vector<std::size_t> listed;
    std::vector<bool> is_listed(facts.compounds.size(), false);
    for (const EventClip& clip : facts.event_clips)
        if (const SequenceFacts* compound = compound_of(facts, clip.ref)) {
            const auto at = static_cast<std::size_t>(compound - facts.compounds.data());
            if (!is_listed[at]) {
                is_listed[at] = true;
                listed.push_back(at);
            }
        }
    return listed;
}

constexpr std::size_t nobody = static_cast<std::size_t>(-1);

// For each compound clip, up to two of the `listed` clips that reach it: two distinct ones
// settle it for every listed clip, so each is visited at most twice.
std::vector<std::array<std::size_t, 2>> reached_by(const FcpxmlFacts& facts, CompoundGraph& graph,
                                                   const std::vector<std::size_t>& listed) {
    std::vector<std::array<std::size_t, 2>> by_whom(facts.compounds.size(), {nobody, nobody});
    std::vector<std::pair<std::size_t, std::size_t>> reach;  // (compound, listed clip reaching it)
    for (std::size_t source : listed)
        for (std::size_t next : graph.next(source)) reach.emplace_back(next, source);
    while (!reach.empty()) {
        const auto [compound, source] = reach.back();
        reach.pop_back();
        std::array<std::size_t, 2>& by = by_whom[compound];
        if (by[0] == source || by[1] == source || by[1] != nobody) continue;
        (by[0] == nobody ? by[0] : by[1]) = source;
        for (std::size_t next : graph.next(compound)) reach.emplace_back(next, source);
    }
    return by_whom;
}

}  // namespace

std::vector<Storyline> storylines(const FcpxmlFacts& facts) {
    std::vector<Storyline> result;
    result.reserve(facts.projects.size());
    for (const SequenceFacts& project : facts.projects)
        result.push_back({Storyline::Kind::project, &project});
    CompoundGraph graph(facts);
    const std::vector<bool> used_by_project = used_by_projects(facts, graph);
    const std::vector<std::size_t> listed = listed_compounds(facts);
    // A listed clip is used by another when one of the others reaches it.
    const std::vector<std::array<std::size_t, 2>> by_whom = reached_by(facts, graph, listed);
    for (std::size_t compound : listed) {
        const std::array<std::size_t, 2>& by = by_whom[compound];
        const bool used = used_by_project[compound] || (by[0] != nobody && by[0] != compound) ||
                          (by[1] != nobody && by[1] != compound);
        if (!used) result.push_back({Storyline::Kind::compound, &facts.compounds[compound]});
    }
    return result;
}

std::vector<TimelineCandidate> timeline_candidates(const FcpxmlFacts& facts) {
    std::vector<TimelineCandidate> result;
    for (const Storyline& storyline : storylines(facts)) {
        // The first is the one preselected: its cuts are kept for the reading. The others are
        // counted only, so that a file of many timelines does not hold the cuts of all.
        CutCount counted = count_cuts(facts, storyline, result.empty());
        if (counted.cuts == 0) continue;
        const AttributeRecord& sequence = storyline.sequence->sequence;
        const Moment fallback = max(Moment{}, counted.last_end - time_of(sequence, "tcStart", {}, 0));
        result.push_back({storyline.kind, storyline.sequence->name, counted.cuts,
                          time_of(sequence, "duration", fallback, 0), storyline, std::move(counted.kept)});
    }
    return result;
}

}  // namespace zelvane
