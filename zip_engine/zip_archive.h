// CZipArchive: one archive file opened for reading, appending or creating. It lists entries,
// extracts them (decompressing, decrypting and checking their CRC), adds new ones, deletes
// entries by moving the data behind them, and writes the central directory when closed.
//
// Errors: structural problems raise CZipException, file-system problems the platform's
// FileError; conditions a caller can expect (an invalid index, an entry already open, an
// encrypted entry without password, an unsafe extraction path) are reported by return values.
// After catching either exception, abandon the entry (AbandonFile) or the archive (Abandon,
// or simply let the object go: the destructor abandons what is still open): while entries
// were being added this keeps every complete entry and writes a central directory for them.
//
// Speed: entries up to the whole-entry limit are compressed and extracted in one piece
// (libdeflate); larger ones are compressed in blocks of 1 MiB joined into one deflate stream.
// AddNewFiles reads and compresses the next files on the other threads while earlier entries
// are written; what is written, and every error, is the same for any number of threads.
// ExtractFile, on an archive opened read-only, reads and inflates the next entries on the
// other threads while the current one's file is written; outcomes and errors stay the same.
// ExtractFiles also creates the files on the other threads, those of one folder in order.
//
// Limits: 32-bit sizes and offsets (no ZIP64), at most 65535 entries. Memory stays bounded
// by the buffers and the settings whatever the entry or archive size.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file/file_attributes.h"
#include "zip_engine/central_directory.h"
#include "zip_engine/file_header.h"
#include "zip_engine/storage.h"
#include "zip_engine/zip_buffer.h"
#include "zip_engine/zip_crypto.h"
#include "zip_engine/zip_exception.h"

namespace quarnix::zip {

class ZlibStream;
class WholeInflater;
struct PreparedFile;
class AddPipeline;
class EntryPrefetch;
class ExtractWriter;
struct ExtractTarget;
struct HandedEntry;

class CZipArchive {
 public:
  using OpenMode = CZipStorage::OpenMode;
  static constexpr OpenMode kOpen = CZipStorage::kOpen;
  static constexpr OpenMode kOpenReadOnly = CZipStorage::kOpenReadOnly;
  static constexpr OpenMode kCreate = CZipStorage::kCreate;
  enum FileState { kNothing, kExtract, kCompress };
  // What CloseFile reports.
  enum CloseFileResult {
    kTimeNotSet = 0,  // also: no entry was open
    kClosed = 1,
    kNotAllRead = -1,
    kAttributesNotSet = -2,
  };
  // Which part of an entry's path names what is written: its folders too, or its last
  // component only.
  enum class PathMode { kKeepFolders, kNameOnly };
  // Whether a folder given to AddNewFile without its folders gets an entry of its own (the top
  // folder of a tree does not).
  enum class FolderEntry { kAdd, kSkipTop };
  enum class NameMatch { kIgnoreCase, kCaseSensitive };
  static constexpr int kDefaultLevel = -1;  // zlib's default (6)
  static constexpr uint32_t kDefaultBufferSize = 65535;
  static constexpr size_t kIoBufferSize = 16384;
  static constexpr int kMaxEntries = 65535;
  // Entries up to this size are compressed and extracted whole, in memory; AddNewFiles holds
  // files read ahead (with their compressed forms) up to four times this much.
  static constexpr size_t kDefaultWholeEntryLimit = 16 << 20;

  // One file or folder for AddNewFiles, with AddNewFile's arguments.
  struct NewFile {
    std::string source_path;
    PathMode path_mode = PathMode::kKeepFolders;
    FolderEntry folder_entry = FolderEntry::kAdd;
    int level = kDefaultLevel;
  };

  // One entry for ExtractFiles, with ExtractFile's arguments. With `stop_on_failure`,
  // ExtractFiles ends after this entry when it is not extracted.
  struct ExtractRequest {
    int index = 0;
    std::string target_folder;
    PathMode path_mode = PathMode::kKeepFolders;
    std::string new_name;
    bool stop_on_failure = false;
  };
  // What ExtractFile returned for one entry, or the error it raised.
  struct ExtractOutcome {
    bool extracted = false;
    std::exception_ptr error;
  };

  CZipArchive();
  ~CZipArchive();
  CZipArchive(const CZipArchive&) = delete;
  CZipArchive& operator=(const CZipArchive&) = delete;

  // Does nothing when an archive is open already. The password is cleared.
  void Open(const std::string& path, OpenMode mode = kOpen, int volume_size = 0);
  // Finishes an open entry and writes the central directory when anything changed.
  void Close();
  // Closes after an error: writes nothing of a read-only or unchanged archive; when entries
  // were being added it drops the unfinished one and writes the central directory for the
  // complete ones. Never raises. The destructor does the same.
  void Abandon();
  bool IsClosed() const { return !storage_.IsOpen(); }

  int GetCount() const;
  // A full copy of entry `index`'s header (name in memory form); false when closed or invalid.
  bool GetFileInfo(CZipEntryHeader& header, int index) const;
  bool IsFileDirectory(int index) const;
  // Index of the first entry whose name equals `name`, -1 when there is none.
  int FindFile(std::string_view name, NameMatch match = NameMatch::kIgnoreCase) const;

  // False while an entry is open. Empty clears the password; otherwise its bytes are used as
  // they are, for every entry written and every encrypted entry read afterwards.
  bool SetPassword(std::string_view password);
  // Settings kept until changed, like the password; false while an entry is open. The number
  // of threads that compress, or that ExtractFiles creates files on beside the caller's (0, the
  // default: the cores available); 1 does everything on the caller's thread.
  bool SetThreadCount(int threads);
  bool SetWholeEntryLimit(size_t bytes);

  // Reading one entry: OpenFile, ReadFile until it returns less than asked, CloseFile.
  bool OpenFile(int index);
  uint32_t ReadFile(void* buffer, uint32_t count);
  // Checks the CRC when all was read and sets the time and attributes of the file at `path`.
  CloseFileResult CloseFile(const std::string& path = {});
  // Gives up the entry being read after an error: neither CRC nor file is checked or set. Its
  // descriptor is still read past and may raise cause 10; the entry is released either way.
  void AbandonFile();
  // Writes entry `index` below `target_folder` (`new_name` replaces the entry's name). False
  // when the entry is encrypted and no password is set, when its name would leave the target
  // folder (a ".." component, or a symbolic link below the target folder on the way) or when
  // not all data was written and checked.
  bool ExtractFile(int index, const std::string& target_folder,
                   PathMode path_mode = PathMode::kKeepFolders, const std::string& new_name = {},
                   uint32_t buffer_size = kDefaultBufferSize);

  // Extracts the entries in order, each exactly as ExtractFile would when an entry that raises
  // is abandoned (AbandonFile) before the next: the same files, outcomes and errors, one per
  // request up to a stop. With more than one thread, on an archive opened read-only, files of
  // entries taken whole are created, written and given their time and attributes on as many
  // threads of their own (the files of one folder in order, folders side by side), while the
  // caller's thread checks, reads and inflates the next entries.
  std::vector<ExtractOutcome> ExtractFiles(const std::vector<ExtractRequest>& requests,
                                           uint32_t buffer_size = kDefaultBufferSize);

  // Writing one entry: OpenNewFile, WriteNewFile any number of times, CloseNewFile.
  // `level`: -1 zlib's default, 0 stored, 1 to 9. With `source_path`, the entry takes that
  // file's time and attributes.
  bool OpenNewFile(CZipEntryHeader& header, int level = kDefaultLevel,
                   const std::string& source_path = {});
  bool WriteNewFile(const void* buffer, uint32_t count);
  bool CloseNewFile();
  // Adds one file or folder under a name derived from its path: with its folders (without the
  // leading "/"), or its last component only (a top folder then adds nothing). A file that
  // cannot be read becomes an empty entry and gives false.
  bool AddNewFile(const std::string& source_path, PathMode path_mode = PathMode::kKeepFolders,
                  FolderEntry folder_entry = FolderEntry::kAdd, int level = kDefaultLevel,
                  uint32_t buffer_size = kDefaultBufferSize);
  // Adds the files in order, each exactly as AddNewFile would, and returns what AddNewFile
  // would have returned for each. The following files are read and compressed on the other
  // threads meanwhile. An error is raised at the turn of the file it concerns, and nothing
  // after that file is written.
  std::vector<bool> AddNewFiles(const std::vector<NewFile>& files,
                                uint32_t buffer_size = kDefaultBufferSize);
  // Deletes the entries with the given indices (duplicates and invalid ones ignored). Refused
  // with CZipException (generic cause) when the entries do not lie in the file in
  // central-directory order; the archive is then unchanged.
  void DeleteFiles(std::vector<int> indices);

  // 0 single file, -1 an existing volume set.
  int IsSpanMode() const { return storage_.IsSpanMode(); }
  // The entry name AddNewFile derives from `path`, or "" when nothing is to be added.
  static std::string DeriveEntryName(std::string_view path, PathMode path_mode,
                                     FolderEntry folder_entry);

 private:
  void ReadIntoBuffer();
  // Whether the entry is inflated in one piece, in memory.
  bool TakesWhole(const CZipEntryHeader& entry) const;
  // OpenFile for extracting: an entry that was read ahead is checked against the local header
  // read with it, and `ahead` receives its data (nothing otherwise) for ExtractWhole.
  bool OpenToExtract(int index, CZipBuffer& ahead);
  // OpenFile, the local header checked from `local_header` when it is given.
  bool OpenEntry(int index, const CZipBuffer* local_header);
  // Takes the opened entry whole when it can: `data` then holds it, as OpenToExtract read it
  // ahead or as read and inflated here.
  bool ExtractWhole(CZipBuffer& data);
  // ExtractFile's checks of the name and path; false when ExtractFile gives false before the
  // entry is opened. Without `look_at_name` the path's last component is left to the caller.
  bool PlanExtract(int index, const std::string& target_folder, PathMode path_mode,
                   const std::string& new_name, uint32_t buffer_size, ExtractTarget& target,
                   bool look_at_name = true) const;
  // ExtractFiles' way for one entry while files go to `writer`: its file handed over (no
  // value: its outcome comes with the file's, and `handed` holds what reading it gave), or
  // what ExtractFile gave. `made` holds the folders this call has made: only files it created
  // can be in them.
  std::optional<bool> ExtractWithWriter(const ExtractRequest& request, uint32_t buffer_size,
                                        ExtractWriter& writer, std::set<platform::FileIdentity>& made,
                                        HandedEntry& handed);
  // What reads the next entries ahead while this one is written; null when nothing is.
  EntryPrefetch* Prefetch();
  // OpenNewFile without starting the compressor; StartStream starts it.
  bool OpenNewEntry(CZipEntryHeader& header, int level, const std::string& source_path);
  void StartStream();
  bool AddPrepared(PreparedFile& prepared, uint32_t buffer_size, AddPipeline& pipeline);
  void WriteBlocks(PreparedFile& prepared, AddPipeline& pipeline);
  void WriteCompressed(const uint8_t* data, size_t size);
  // The end of CloseNewFile once the data is written: sizes, descriptor, central record.
  void FinishNewFile();
  int ThreadCount() const;
  void WriteWaiting();
  void CheckRoomFor(uint64_t count) const;
  void CheckEntryOrder() const;
  void DeleteInternal(int index);
  uint32_t MoveData(uint32_t start, uint32_t end);
  void ReleaseEntryState();
  void RecoverAfterError();
  // Reaches and checks the descriptor of the entry being read, then releases the entry.
  void FinishEntryRead();
  // CloseFile up to the file: checks the CRC when all was read (cause 11 raised when it
  // differs), ends the decompressor; kClosed, or kNotAllRead.
  CloseFileResult CheckDataRead();
  // An opened entry's data read into memory as ExtractFile would write it (`data` holds what
  // OpenToExtract read ahead, if anything), and all that CloseFile would do besides touching
  // the file.
  void ReadForWriter(uint32_t buffer_size, CZipBuffer& data, size_t& size, HandedEntry& handed);
  [[noreturn]] void ThrowError(int number) const;
  [[noreturn]] void ThrowTooLarge() const;

  CZipStorage storage_;
  CZipCentralDirectory central_dir_;
  FileState file_state_ = kNothing;
  CZipBuffer password_;
  CZipCrypto crypto_;
  CZipBuffer io_buffer_;
  std::unique_ptr<ZlibStream> stream_;
  uint32_t compressed_left_ = 0;
  uint32_t uncompressed_left_ = 0;
  uint32_t crc_ = 0;
  uint64_t total_in_ = 0;
  uint64_t total_out_ = 0;
  // Where the entry being written starts (to drop it after an error), where the data of the
  // entry being read ends (to reach its descriptor when not all was read), and whether the
  // headers no longer describe the file (an interrupted deletion).
  uint64_t new_entry_start_ = 0;
  int new_entry_level_ = kDefaultLevel;
  int thread_count_ = 0;
  size_t whole_entry_limit_ = kDefaultWholeEntryLimit;
  std::unique_ptr<WholeInflater> inflater_;
  std::unique_ptr<EntryPrefetch> prefetch_;
  // Set while ExtractFiles creates files on threads of their own: entries are then read ahead
  // on the caller's thread.
  bool writer_running_ = false;
  uint64_t data_end_ = 0;
  bool headers_damaged_ = false;
};

}  // namespace quarnix::zip
