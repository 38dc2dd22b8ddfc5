#pragma once
// The resume record: a small file beside the transfer log that says which file and timeline a
// transfer keyed, how far it got and whether it ended, so that the next run can continue a
// stopped transfer instead of keying every cut again.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane {

/// The record's file name, the same in every run so that the next one finds it.
inline constexpr const char* resume_record_name = "fcpxml_mc_cut_transfer_resume.txt";

/// Which bytes a transfer read: the file's path, size and a hash of its content.
struct FileIdentity {
    std::string path;        ///< the FCPXML file, UTF-8
    std::uint64_t size = 0;  ///< its size in bytes
    std::uint64_t hash = 0;  ///< FNV-1a (64 bits) of its bytes

    bool operator==(const FileIdentity&) const = default;
};

/// What one transfer leaves for the next.
struct ResumeRecord {
    FileIdentity file;
    std::string timeline;   ///< the timeline's name
    std::size_t cuts = 0;   ///< how many cuts it has
    std::size_t sent = 0;   ///< how many cuts reached the editor whole, counted from cut 1 (with `log`:
                            ///< before the run that keeps that log)
    int shift = 0;          ///< the frames every cut was shifted by
    bool finished = false;  ///< every cut was sent
    std::uint64_t run = 0;  ///< which run wrote it: each run counts one on from every record it found
    /// The in-progress log (a file name) whose timecodes are the cuts sent after `sent`, while a run
    /// keeps one; "" when `sent` says it all.
    std::string log;
    /// When the run wrote the record, holding the count itself: at its end, or after a cut sent
    /// without an in-progress log. nullopt while it names `log`, and in records of older kinds.
    std::optional<std::chrono::sys_seconds> stopped;

    bool operator==(const ResumeRecord&) const = default;
};

/// A moment as "YYYY-MM-DDTHH:MM:SSZ" (UTC), the record's form of `stopped`.
std::string utc_text(std::chrono::sys_seconds moment);
/// Reads utc_text's form back; nullopt for anything else (a date that does not exist included).
std::optional<std::chrono::sys_seconds> from_utc_text(std::string_view text);

/// The shifts a record may hold: those of the prompt's shift control.
struct ShiftRange {
    int min = 0, max = 0;  ///< inclusive, in frames
};
ShiftRange record_shift_range();

/// FNV-1a (64 bits) of `bytes`, continuing from `hash` (the offset basis for a first call).
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull);

/// The record as text: one "name value" line each, "\n" line ends.
std::string resume_record_text(const ResumeRecord& record);

/// Reads a record's text back; nullopt for anything that is not a whole record of this kind, and
/// for a record whose shift the prompt could not have set (outside record_shift_range). `why`,
/// when given, gets the reason then.
std::optional<ResumeRecord> parse_resume_record(std::string_view text, std::string* why = nullptr);

/// How many timecodes the in-progress log `text` lists (the lines after its last blank line), or
/// nullopt when those lines are not all timecodes.
std::optional<std::size_t> logged_timecodes(std::string_view text);

/// Whether `candidate` is newer than `than`: a later run, or the same run further on.
bool newer_record(const ResumeRecord& candidate, const ResumeRecord& than);

/// What the prompt may offer.
struct ResumeOffer {
    std::size_t first_cut = 0;  ///< the index of the first cut to key when continuing (0-based)
    int shift = 0;              ///< the shift the stopped transfer used
    std::optional<std::chrono::sys_seconds> stopped;  ///< when it stopped, when the record says
};

/// Whether the last transfer can be continued: the same bytes and timeline, as many cuts, stopped
/// after some cuts but before the last. Otherwise nullopt.
std::optional<ResumeOffer> resume_offer(const std::optional<ResumeRecord>& last, const FileIdentity& file,
                                        std::string_view timeline, std::size_t cuts);

}  // namespace zelvane
