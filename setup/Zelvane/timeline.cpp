// Candidates for the timeline and the flattening of a storyline into cuts.
#include "timeline.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace zelvane {
namespace {

Moment time_of(const AttributeRecord& record, std::string_view attribute, Moment absent, std::size_t cut) {
    const auto text = record.find(attribute);
    if (!text) return absent;
    try {
        return Moment::of(RationalTime::from_text(*text));
    } catch (const TimeValueError& failure) {
        throw StoryTimeError(std::string(*text), std::string(attribute), cut, failure.what());
    }
}

// The same for a time the pass read once; one it could not read is read again from the record,
// which throws as above.
Moment time_of(const StoryElement& element, const StoryTime& time, std::string_view attribute, Moment absent,
               std::size_t cut) {
    if (time.absent()) return absent;
    if (!time.unreadable()) return time.value;
    return time_of(element.record, attribute, absent, cut);
}

bool is_primary(const StoryElement& element) {
    return !element.in_lane;
}

// Inner time t in [from, to) shows at t + shift on the timeline; the timeline's own storyline
// shows everything.
struct Window {
    bool bounded = false;
    Moment from, to, shift;
};

// The primary mc-clips and compound ref-clips of a spine with their times read once, so that an
// excerpt visits only what it shows instead of the whole compound clip.
struct SpineIndex {
    struct Entry {
        const StoryElement* element = nullptr;
        const SequenceFacts* compound = nullptr;  ///< a ref-clip's compound clip; nullptr: an mc-clip
        Moment offset, duration, end, start;
        std::size_t refs_before = 0;  ///< ref-clips before it in the spine
    };
    std::vector<Entry> entries;  ///< in document order, offsets and ends never decreasing
    std::size_t refs = 0;
};

class Flattener {
public:
    // `counting`: the cuts are counted (and the last one's end kept), not listed.
    Flattener(const FcpxmlFacts& facts, bool counting) : facts_(facts), counting_(counting) {}

    std::vector<FlatCut> run(const SequenceFacts& sequence) {
        // Room for a cut per element of the timeline's own storyline: exact for one of mc-clips.
        if (!counting_) cuts_.reserve(std::min(sequence.spine.children.size(), max_timeline_cuts));
        name_ = &sequence.name;
        walk(sequence.spine, Window{}, 0, 0);
        return std::move(cuts_);
    }
    std::size_t count() const { return count_; }
    Moment last_end() const { return last_end_; }

private:
    void walk(const StoryElement& spine, const Window& window, std::size_t excerpt, int depth) {
        if (window.bounded)
            if (const SpineIndex* index = index_of(spine)) return walk_index(*index, window, excerpt, depth);
        for (const StoryElement& element : spine.children) {
            if (!is_primary(element)) continue;
            if (element.kind == StoryKind::mc_clip) {
                const std::size_t number = count_ + 1;
                const Moment offset = time_of(element, element.offset, "offset", {}, number);
                const Moment duration = time_of(element, element.duration, "duration", {}, number);
                mc_clip(element, offset, duration, mc_start(element, number), window, excerpt);
            } else if (element.kind == StoryKind::ref_clip) {
                ref_clip(element, window, depth);
                // What follows the excerpt is a run of its own.
                excerpt = ++excerpts_;
            }
        }
    }

    // The same as the loop above over an index: only the entries the window can show, the
    // ref-clips outside it counted as the loop counts them.
    void walk_index(const SpineIndex& index, const Window& window, std::size_t excerpt, int depth) {
        if (index.refs > 0 && depth + 1 > max_compound_depth) throw_too_deep();
        const auto& entries = index.entries;
        std::size_t i = static_cast<std::size_t>(
            std::partition_point(entries.begin(), entries.end(),
                                 [&](const SpineIndex::Entry& e) { return e.end < window.from; }) -
            entries.begin());
        const std::size_t skipped = i < entries.size() ? entries[i].refs_before : index.refs;
        if (skipped > 0) excerpt = excerpts_ += skipped;
        for (; i < entries.size() && entries[i].offset < window.to; ++i) {
            const SpineIndex::Entry& e = entries[i];
            if (e.compound) {
                enter(*e.compound, e.offset, e.duration, e.start, window, depth);
                excerpt = ++excerpts_;
            } else {
                mc_clip(*e.element, e.offset, e.duration, e.start, window, excerpt);
            }
        }
        excerpts_ += index.refs - (i < entries.size() ? entries[i].refs_before : index.refs);
    }

    // The index of `spine`, or nullptr where the loop must run as it is: a time that cannot be
    // read (the loop reports it where it meets it), a ref-clip to no compound clip, or elements
    // out of order.
    const SpineIndex* index_of(const StoryElement& spine) {
        const auto known = indexes_.find(&spine);
        if (known != indexes_.end()) return known->second ? &*known->second : nullptr;
        std::optional<SpineIndex>& slot = indexes_[&spine];
        SpineIndex index;
        try {
            for (const StoryElement& element : spine.children) {
                if (!is_primary(element)) continue;
                SpineIndex::Entry entry{&element, nullptr, {}, {}, {}, {}, index.refs};
                if (element.kind == StoryKind::mc_clip) {
                    entry.start = mc_start(element, 0);
                } else if (element.kind == StoryKind::ref_clip) {
                    const auto ref = element.record.find("ref");
                    entry.compound = ref ? compound_of(facts_, *ref) : nullptr;
                    if (!entry.compound) return nullptr;
                    entry.start = ref_start(element, *entry.compound);
                    ++index.refs;
                } else {
                    continue;
                }
                entry.offset = time_of(element, element.offset, "offset", {}, 0);
                entry.duration = time_of(element, element.duration, "duration", {}, 0);
                entry.end = entry.offset + entry.duration;
                if (!index.entries.empty() &&
                    (entry.offset < index.entries.back().offset || entry.end < index.entries.back().end))
                    return nullptr;
                index.entries.push_back(entry);
            }
        } catch (const StoryTimeError&) {
            return nullptr;
        } catch (const TimeValueError&) {
            return nullptr;
        }
        slot = std::move(index);
        return &*slot;
    }

    // An mc-clip without a start shows its multicam from the multicam's own start.
    Moment mc_start(const StoryElement& clip, std::size_t number) {
        Moment first;
        if (const auto ref = clip.record.find("ref")) {
            // The cuts of a timeline come from one multicam as a rule: its start is read once.
            if (!last_multicam_ || *ref != last_ref_) {
                last_ref_ = std::string(*ref);
                const MulticamFacts* multicam = multicam_of(facts_, *ref);
                last_multicam_ =
                    std::pair<const MulticamFacts*, std::optional<Moment>>{multicam, std::nullopt};
            }
            if (const MulticamFacts* multicam = last_multicam_->first) {
                std::optional<Moment>& start = last_multicam_->second;
                if (!start) start = time_of(multicam->record, "tcStart", {}, number);
                first = *start;
            }
        }
        return time_of(clip, clip.start, "start", first, number);
    }

    static Moment ref_start(const StoryElement& clip, const SequenceFacts& compound) {
        return time_of(clip, clip.start, "start", time_of(compound.sequence, "tcStart", {}, 0), 0);
    }

    [[noreturn]] static void throw_too_deep() {
        throw TooDeep("compound clips nested deeper than " + std::to_string(max_compound_depth) + " levels");
    }

    void mc_clip(const StoryElement& clip, Moment offset, Moment duration, Moment start, const Window& window,
                 std::size_t excerpt) {
        const Moment end = offset + duration;
        Moment from = offset, to = end;
        if (window.bounded) {
            from = max(offset, window.from);
            to = min(end, window.to);
            const bool still = duration == Moment{} && window.from <= offset && offset < window.to;
            if (!(from < to) && !still) return;
            if (still) to = from;
        }
        if (count_ == max_timeline_cuts)
            throw TooManyCuts(*name_, "more than " + std::to_string(max_timeline_cuts) + " cuts");
        ++count_;
        last_end_ = to + window.shift;
        if (!counting_)
            cuts_.push_back(
                {&clip, count_, from + window.shift, last_end_, start + (from - offset), excerpt});
    }

    void ref_clip(const StoryElement& clip, const Window& window, int depth) {
        const auto ref = clip.record.find("ref");
        const SequenceFacts* compound = ref ? compound_of(facts_, *ref) : nullptr;
        if (!compound) return;
        if (depth + 1 > max_compound_depth) throw_too_deep();
        const Moment offset = time_of(clip, clip.offset, "offset", {}, 0);
        const Moment duration = time_of(clip, clip.duration, "duration", {}, 0);
        enter(*compound, offset, duration, ref_start(clip, *compound), window, depth);
    }

    void enter(const SequenceFacts& compound, Moment offset, Moment duration, Moment start,
               const Window& window, int depth) {
        Window inner{true, start, start + duration, window.shift + offset - start};
        if (window.bounded) {
            inner.from = start + max(Moment{}, window.from - offset);
            inner.to = start + min(duration, window.to - offset);
        }
        if (!(inner.from < inner.to)) return;
        if (excerpts_ == max_timeline_excerpts)
            throw TooManyExcerpts(
                *name_, "more than " + std::to_string(max_timeline_excerpts) + " excerpts of compound clips");
        walk(compound.spine, inner, ++excerpts_, depth + 1);
    }

    const FcpxmlFacts& facts_;
    const bool counting_;
    const std::string* name_ = nullptr;
    std::vector<FlatCut> cuts_;
    std::size_t count_ = 0;
    Moment last_end_;
    // The multicam of the last mc-clip's ref, and its tcStart once read.
    std::string last_ref_;
    std::optional<std::pair<const MulticamFacts*, std::optional<Moment>>> last_multicam_;
    std::size_t excerpts_ = 0;
    std::map<const StoryElement*, std::optional<SpineIndex>> indexes_;
};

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

std::vector<FlatCut> flatten(const FcpxmlFacts& facts, const Storyline& storyline) {
    return Flattener(facts, false).run(*storyline.sequence);
}

std::vector<TimelineCandidate> timeline_candidates(const FcpxmlFacts& facts) {
    std::vector<TimelineCandidate> result;
    for (const Storyline& storyline : storylines(facts)) {
        // The first is the one preselected: its cuts are kept for the reading. The others are
        // counted only, so that a file of many timelines does not hold the cuts of all.
        Flattener flattener(facts, !result.empty());
        std::vector<FlatCut> flat = flattener.run(*storyline.sequence);
        if (flattener.count() == 0) continue;
        const AttributeRecord& sequence = storyline.sequence->sequence;
        const Moment fallback = max(Moment{}, flattener.last_end() - time_of(sequence, "tcStart", {}, 0));
        result.push_back({storyline.kind, storyline.sequence->name, flattener.count(),
                          time_of(sequence, "duration", fallback, 0), storyline, std::move(flat)});
    }
    return result;
}

}  // namespace zelvane
