// Candidates for the timeline and the flattening of a storyline into cuts.
#include "timeline.h"

#include <algorithm>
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

class Flattener {
public:
    explicit Flattener(const FcpxmlFacts& facts) : facts_(facts) {}

    std::vector<FlatCut> run(const SequenceFacts& sequence) {
        walk(sequence.spine, Window{}, 0, 0);
        return std::move(cuts_);
    }

private:
    void walk(const StoryElement& spine, const Window& window, std::size_t excerpt, int depth) {
        for (const StoryElement& element : spine.children) {
            if (!is_primary(element)) continue;
            if (element.kind == StoryKind::mc_clip) {
                mc_clip(element, window, excerpt);
            } else if (element.kind == StoryKind::ref_clip) {
                ref_clip(element, window, depth);
                // What follows the excerpt is a run of its own.
                excerpt = ++excerpts_;
            }
        }
    }

    void mc_clip(const StoryElement& clip, const Window& window, std::size_t excerpt) {
        const std::size_t number = cuts_.size() + 1;
        const Moment offset = time_of(clip.record, "offset", {}, number);
        const Moment duration = time_of(clip.record, "duration", {}, number);
        // An mc-clip without a start shows its multicam from the multicam's own start.
        Moment first;
        if (const auto ref = clip.record.find("ref"))
            if (const MulticamFacts* multicam = multicam_of(facts_, *ref))
                first = time_of(multicam->record, "tcStart", {}, number);
        const Moment start = time_of(clip.record, "start", first, number);
        const Moment end = offset + duration;
        Moment from = offset, to = end;
        if (window.bounded) {
            from = max(offset, window.from);
            to = min(end, window.to);
            const bool still = duration == Moment{} && window.from <= offset && offset < window.to;
            if (!(from < to) && !still) return;
            if (still) to = from;
        }
        cuts_.push_back(
            {&clip, number, from + window.shift, to + window.shift, start + (from - offset), excerpt});
    }

    void ref_clip(const StoryElement& clip, const Window& window, int depth) {
        const auto ref = clip.record.find("ref");
        const SequenceFacts* compound = ref ? compound_of(facts_, *ref) : nullptr;
        if (!compound) return;
        if (depth + 1 > max_compound_depth)
            throw TooDeep("compound clips nested deeper than " + std::to_string(max_compound_depth) +
                          " levels");
        const Moment offset = time_of(clip.record, "offset", {}, 0);
        const Moment duration = time_of(clip.record, "duration", {}, 0);
        const Moment start = time_of(clip.record, "start", time_of(compound->sequence, "tcStart", {}, 0), 0);
        Window inner{true, start, start + duration, window.shift + offset - start};
        if (window.bounded) {
            inner.from = start + max(Moment{}, window.from - offset);
            inner.to = start + min(duration, window.to - offset);
        }
        if (!(inner.from < inner.to)) return;
        walk(compound->spine, inner, ++excerpts_, depth + 1);
    }

    const FcpxmlFacts& facts_;
    std::vector<FlatCut> cuts_;
    std::size_t excerpts_ = 0;
};

// The compound clips that `spine` refers to anywhere, and those they refer to, added to `used`.
void add_used(const FcpxmlFacts& facts, const StoryElement& spine, std::set<std::string>& used) {
    for (const StoryElement& element : spine.children) {
        if (element.kind == StoryKind::ref_clip)
            if (const auto ref = element.record.find("ref"))
                if (const SequenceFacts* compound = compound_of(facts, *ref))
                    if (used.insert(std::string(*ref)).second) add_used(facts, compound->spine, used);
        add_used(facts, element, used);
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
    std::set<std::string> used_by_projects;
    for (const SequenceFacts& project : facts.projects) {
        result.push_back({Storyline::Kind::project, &project});
        add_used(facts, project.spine, used_by_projects);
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
            add_used(facts, other->spine, by_other);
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
