// The flattening of a storyline into cuts: its mc-clips, and those that ref-clips of compound clips
// bring onto it through their excerpts, in timeline order.
#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "timeline.h"

namespace zelvane {

Moment time_of(const AttributeRecord& record, std::string_view attribute, Moment absent, std::size_t cut) {
    const auto text = record.find(attribute);
    if (!text) return absent;
    try {
        return Moment::of(RationalTime::from_text(*text));
    } catch (const TimeValueError& failure) {
        throw StoryTimeError(std::string(*text), std::string(attribute), cut, failure.what());
    }
}

namespace {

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

}  // namespace

std::vector<FlatCut> flatten(const FcpxmlFacts& facts, const Storyline& storyline) {
    return Flattener(facts, false).run(*storyline.sequence);
}

CutCount count_cuts(const FcpxmlFacts& facts, const Storyline& storyline, bool keep) {
    Flattener counted(facts, !keep);
    std::vector<FlatCut> kept = counted.run(*storyline.sequence);
    return {counted.count(), counted.last_end(), std::move(kept)};
}

}  // namespace zelvane
