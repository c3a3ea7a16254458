// Extracted files created on threads of their own ("lanes"), in an order that no one can tell
// from handing them over one by one: all files of one folder go through one lane, in the order
// they were handed over, so whatever one file does to a name (taken, emptied, made read-only)
// is there for the next one of that folder, as with one thread. Files of different folders
// cannot touch each other's names, so they may be created side by side. A caller that makes
// a folder, or touches a name some other way, first waits for the files handed over in the
// folder concerned (or for all of them). Holds at most `budget` bytes of file data not yet
// written (one file at least, however large), and a few thousand files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file/file_attributes.h"
#include "platform/file_system/confined_folder.h"
#include "zip_engine/zip_buffer.h"

namespace quarnix::zip {

class ExtractWriter {
 public:
  // One file, in a folder that exists already: its first `size` bytes of `data`, then its time
  // and attributes unless `stamp` is false (its entry could not be read to the end).
  struct File {
    std::string path;
    platform::FileIdentity folder;  // of the folder it lies in
    CZipBuffer data;
    size_t size = 0;
    bool stamp = true;
    std::time_t time = 0;
    uint32_t attributes = 0;
  };
  // What creating one file came to: complete (written, time and attributes set), or the error
  // that stopped it.
  struct Written {
    bool complete = false;
    std::exception_ptr error;
  };

  ExtractWriter(int lanes, size_t budget);
  // Finishes every file handed over before it returns.
  ~ExtractWriter();
  ExtractWriter(const ExtractWriter&) = delete;
  ExtractWriter& operator=(const ExtractWriter&) = delete;

  // Waits while the budget, or the number of files, is taken by files not yet written.
  void Add(File file);
  // Waits until every file handed over in `folder` is written.
  void FinishFolder(const platform::FileIdentity& folder);
  // Waits until every file handed over is written.
  void FinishAll();
  // Whether the oldest file not yet taken back is done (false when there is none).
  bool OldestDone();
  // The oldest file's outcome, once it is done; call only while pending() > 0.
  Written TakeOldest();
  size_t pending() const { return handed_.size(); }

 private:
  struct Slot {
    File file;
    int lane = 0;
    Written written;
    bool done = false;
  };
  struct Lane {
    std::deque<std::shared_ptr<Slot>> waiting;
    size_t bytes = 0;  // of its files not yet written
    std::condition_variable ready;  // its thread waits here for files
  };
  // Where a folder's files go while some of them are not written.
  struct Folder {
    int lane = 0;
    int unwritten = 0;
  };
  void Run(int lane);
  static void Write(File& file, Written& written);

  const size_t budget_;
  std::deque<std::shared_ptr<Slot>> handed_;  // the owner's: in order, until taken back
  std::mutex mutex_;
  std::condition_variable written_;  // the owner waits here for files to be written
  std::vector<Lane> lanes_;
  std::map<platform::FileIdentity, Folder> folders_;
  size_t held_ = 0;  // bytes of files not yet written
  int unwritten_ = 0;
  bool stopping_ = false;
  // The owner's confinement, which every lane's file calls share.
  const platform::ConfinedFolder* const confinement_ = platform::ConfinementScope::Current();
  std::vector<std::thread> threads_;  // last: started once everything above is there
};

}  // namespace quarnix::zip
