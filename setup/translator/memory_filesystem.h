#pragma once
// A CatalogueFilesystem held in memory: for tests, and for callers that keep a catalogue
// somewhere other than a folder. Once closed, every operation fails. Its lock keeps the writers
// of one process apart the way the folder lock keeps processes apart.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "translator/catalogue_filesystem.h"

namespace translator {

/// A filesystem of files and folders in memory; the root "/" always exists.
class MemoryFilesystem final : public CatalogueFilesystem {
public:
    bool isfile(std::string_view name) const override;
    bool isdir(std::string_view name) const override;
    std::unique_ptr<CatalogueFile> open(std::string_view name, std::string_view mode) override;
    void remove(std::string_view name) override;
    void makedirs(std::string_view name) override;
    void move(std::string_view source, std::string_view target, bool overwrite = true) override;
    std::vector<std::string> listdir(std::string_view name) const override;
    void close() override;
    std::string description() const override { return "<memfs>"; }
    std::unique_ptr<CatalogueLock> lock(std::chrono::milliseconds wait) override;

    /// Whether close() has been called.
    bool is_closed() const { return closed_; }

private:
    void check_open() const;
    void unlock();

    std::map<std::string, std::shared_ptr<std::string>, std::less<>> files_;
    std::set<std::string, std::less<>> dirs_;
    bool closed_ = false;
    // A flag rather than a mutex: the thread that holds it may ask again and must be refused.
    std::mutex lock_mutex_;
    std::condition_variable lock_released_;
    bool locked_ = false;
};

}  // namespace translator
