// The operating-system services the test driver uses, one function each.
// Nothing here names a type of a particular system, so that another platform
// can stand behind the same interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zeltra::platform {

// An open file; closed when the handle goes out of scope. Move-only.
class FileHandle {
public:
    FileHandle() = default;
    // Takes over a platform descriptor; only the platform layer makes these.
    explicit FileHandle(int native) : native_(native) {}
    FileHandle(FileHandle&& other) noexcept : native_(other.native_) { other.native_ = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool is_open() const { return native_ >= 0; }
    int native() const { return native_; }

    // Closes the file now; does nothing when it is not open.
    void close();

private:
    int native_ = -1;
};

// Opens an existing regular file for reading; not open on failure (missing,
// not permitted, or a directory).
FileHandle open_for_reading(const std::string& path);

// Creates the file, or truncates an existing one, for writing; not open on
// failure.
FileHandle create_for_writing(const std::string& path);

// The size of an open file in bytes, or nothing when it cannot be asked.
std::optional<std::uint64_t> file_size(const FileHandle& file);

// Reads up to size bytes from the file's current position, carrying on after
// short reads; returns how many arrived (fewer at the end of the file or on
// an error).
std::uint64_t read_fully(const FileHandle& file, void* buffer, std::uint64_t size);

// Writes all size bytes, carrying on after short writes; false when the
// system refuses or stops writing (a full disk, say).
bool write_fully(const FileHandle& file, const void* data, std::uint64_t size);

// True when path names the very file that is open as file (the same file
// reached by any name, links included).
bool is_same_file(const FileHandle& file, const std::string& path);

// The directory for temporary files: TMPDIR when set and not empty, else /tmp.
std::string temporary_directory();

struct TemporaryFile {
    FileHandle file;   // open for writing, empty
    std::string path;  // the full name of the new file
};

// Creates a new, empty file with a unique name that begins with prefix in
// directory, and opens it for writing; nothing when it cannot.
std::optional<TemporaryFile> create_temporary_file(const std::string& directory,
                                                   const std::string& prefix);

// Makes the open file at path go away when it is closed, or when the process
// ends however it ends; false when that cannot be arranged.
bool delete_on_close(const FileHandle& file, const std::string& path);

// Memory for the compressor's working tables: size writable bytes, or null.
void* allocate_memory(std::size_t size);
void release_memory(void* pointer);

}  // namespace zeltra::platform
