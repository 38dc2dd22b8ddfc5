// Candidates for the timeline and the flattening of a storyline into cuts.
#include "timeline.h"

#include <algorithm>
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

bool is_primary(const StoryElement& element) {
    return !element.record.find("lane");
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
    explicit Flattener(const FcpxmlFacts& facts) : facts_(facts) {}

    std::vector<FlatCut> run(const SequenceFacts& sequence) {
        // Room for a cut per element of the timeline's own storyline: exact for one of mc-clips.
        cuts_.reserve(std::min(sequence.spine.children.size(), max_timeline_cuts));
        name_ = &sequence.name;
        walk(sequence.spine, Window{}, 0, 0);
        return std::move(cuts_);
    }

private:
    void walk(const StoryElement& spine, const Window& window, std::size_t excerpt, int depth) {
        if (window.bounded)
            if (const SpineIndex* index = index_of(spine)) return walk_index(*index, window, excerpt, depth);
        for (const StoryElement& element : spine.children) {
            if (!is_primary(element)) continue;
            if (element.kind == StoryKind::mc_clip) {
                const std::size_t number = cuts_.size() + 1;
                const Moment offset = time_of(element.record, "offset", {}, number);
                const Moment duration = time_of(element.record, "duration", {}, number);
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
                entry.offset = time_of(element.record, "offset", {}, 0);
                entry.duration = time_of(element.record, "duration", {}, 0);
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
    Moment mc_start(const StoryElement& clip, std::size_t number) const {
        Moment first;
        if (const auto ref = clip.record.find("ref"))
            if (const MulticamFacts* multicam = multicam_of(facts_, *ref))
                first = time_of(multicam->record, "tcStart", {}, number);
        return time_of(clip.record, "start", first, number);
    }

    static Moment ref_start(const StoryElement& clip, const SequenceFacts& compound) {
        return time_of(clip.record, "start", time_of(compound.sequence, "tcStart", {}, 0), 0);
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
        if (cuts_.size() == max_timeline_cuts)
            throw TooManyCuts(*name_, "more than " + std::to_string(max_timeline_cuts) + " cuts");
        cuts_.push_back({&clip, cuts_.size() + 1, from + window.shift, to + window.shift,
                         start + (from - offset), excerpt});
    }

    void ref_clip(const StoryElement& clip, const Window& window, int depth) {
        const auto ref = clip.record.find("ref");
        const SequenceFacts* compound = ref ? compound_of(facts_, *ref) : nullptr;
        if (!compound) return;
        if (depth + 1 > max_compound_depth) throw_too_deep();
        const Moment offset = time_of(clip.record, "offset", {}, 0);
        const Moment duration = time_of(clip.record, "duration", {}, 0);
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
        walk(compound.spine, inner, ++excerpts_, depth + 1);
    }

    const FcpxmlFacts& facts_;
    const std::string* name_ = nullptr;
    std::vector<FlatCut> cuts_;
    std::size_t excerpts_ = 0;
    std::map<const StoryElement*, std::optional<SpineIndex>> indexes_;
};

// The compound clips by id, the first of an id as compound_of() finds it: a chain of them is
// followed link by link without a search of the whole list at each.
using CompoundIndex = std::map<std::string_view, const SequenceFacts*>;

CompoundIndex index_compounds(const FcpxmlFacts& facts) {
    CompoundIndex index;
    for (const SequenceFacts& compound : facts.compounds) index.emplace(compound.media_id, &compound);
    return index;
}

// The compound clips that `spine` refers to anywhere, and those they refer to, added to `used`.
// A stack of storylines still to look through, not recursion: a chain of compound clips is as
// long as the file makes it, and its depth is checked only where a cut is flattened.
void add_used(const CompoundIndex& compounds, const StoryElement& spine, std::set<std::string>& used) {
    std::vector<const StoryElement*> pending{&spine};
    while (!pending.empty()) {
        const StoryElement& element = *pending.back();
        pending.pop_back();
        for (const StoryElement& child : element.children) {
            if (child.kind == StoryKind::ref_clip)
                if (const auto ref = child.record.find("ref"))
                    if (const auto compound = compounds.find(*ref); compound != compounds.end())
                        if (used.insert(std::string(*ref)).second)
                            pending.push_back(&compound->second->spine);
            pending.push_back(&child);
        }
    }
}

}  // namespace

const SequenceFacts* compound_of(const FcpxmlFacts& facts, std::string_view id) {
    for (const SequenceFacts& compound : facts.compounds)
        if (compound.media_id == id) return &compound;
    return nullptr;
}

const MulticamFacts* multicam_of(const FcpxmlFacts& facts, std::string_view id) {
    for (const MulticamFacts& multicam : facts.multicams)
        if (multicam.media_id == id) return &multicam;
    return nullptr;
}

std::vector<Storyline> storylines(const FcpxmlFacts& facts) {
    std::vector<Storyline> result;
    const CompoundIndex compounds = index_compounds(facts);
    std::set<std::string> used_by_projects;
    for (const SequenceFacts& project : facts.projects) {
        result.push_back({Storyline::Kind::project, &project});
        add_used(compounds, project.spine, used_by_projects);
    }
    std::vector<const SequenceFacts*> listed;
    for (const EventClip& clip : facts.event_clips) {
        const SequenceFacts* compound = compound_of(facts, clip.ref);
        if (compound && std::find(listed.begin(), listed.end(), compound) == listed.end())
            listed.push_back(compound);
    }
    for (const SequenceFacts* compound : listed) {
        bool used = used_by_projects.contains(compound->media_id);
        for (const SequenceFacts* other : listed) {
            if (used || other == compound) continue;
            std::set<std::string> by_other;
            add_used(compounds, other->spine, by_other);
            used = by_other.contains(compound->media_id);
        }
        if (!used) result.push_back({Storyline::Kind::compound, compound});
    }
    return result;
}

std::vector<FlatCut> flatten(const FcpxmlFacts& facts, const Storyline& storyline) {
    return Flattener(facts).run(*storyline.sequence);
}

std::vector<TimelineCandidate> timeline_candidates(const FcpxmlFacts& facts) {
    std::vector<TimelineCandidate> result;
    for (const Storyline& storyline : storylines(facts)) {
        const std::vector<FlatCut> cuts = flatten(facts, storyline);
        if (cuts.empty()) continue;
        const AttributeRecord& sequence = storyline.sequence->sequence;
        const Moment fallback = max(Moment{}, cuts.back().end - time_of(sequence, "tcStart", {}, 0));
        result.push_back({storyline.kind, storyline.sequence->name, cuts.size(),
                          time_of(sequence, "duration", fallback, 0), storyline});
    }
    return result;
}

}  // namespace zelvane
