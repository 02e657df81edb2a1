/*
 * Lets Python code compress and decode single blocks, and query a block's size and in-place
 * margin, through the codec's C functions. Each function parses its arguments into an InputBuffer,
 * checks them before calling the codec, and returns nullptr when a step fails. Those that take a
 * block test its first bytes before reading its header, because the header reader is given no
 * length. Passes over the data run inside without_gil; parsing, allocation and building the result
 * stay outside it. No state is kept between calls.
 */
#include "block_functions.h"

#include <algorithm>
#include <cstring>

#include "arguments.h"
#include "codec/zeltra.h"
#include "errors.h"
#include "input_buffer.h"
#include "output_bytes.h"

namespace zeltra::python {
namespace {

// The docstring of compress_block shows this value as level=9, so the two must change together.
constexpr int kDefaultBlockLevel = 9;

// A block's first bytes; a block's header is never shorter than
// ZELTRA_BLOCK_HEADER_SIZE.
bool looks_like_block(const InputBuffer& block) {
    // The size test must come first: it keeps memcmp within a short buffer, and callers then read
    // the header without testing the size again.
    return block.size() >= ZELTRA_BLOCK_HEADER_SIZE && std::memcmp(block.data(), "KW", 2) == 0;
}

// The decoders take 32-bit lengths; a block is never longer, and they do not
// read beyond its end, so a longer buffer is read as its first 4 GiB.
std::uint32_t block_length(const InputBuffer& block) {
    // The minimum is taken before the cast, which would otherwise wrap: a buffer of 4294967301
    // bytes would become 5, but here gives 4294967295.
    return static_cast<std::uint32_t>(std::min<std::size_t>(block.size(), UINT32_MAX));
}

PyObject* compress_block(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"data", "level", nullptr};
    InputBuffer data;
    int level = kDefaultBlockLevel;
    // The order matters: data.size() means something only once parsing has filled the view, and
    // check_block_input must pass before the size is cast to 32 bits.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|i:compress_block", keyword_list(keywords),
                                     data.view(), &level) ||
        !check_level(level) || !check_block_input(data.size())) {
        return nullptr;
    }
    const auto size = static_cast<std::uint32_t>(data.size());
    OutputBytes block;
    if (!block.reserve(zeltra_get_needed_buffer_size(size))) return nullptr;
    const std::uint32_t length = without_gil(
        [&] { return zeltra_compress_level(data.data(), size, block.data(), level); });
    // Zero is free to mean "no block", since a real block has at least its header.
    if (length == 0) Py_RETURN_NONE;
    return block.finish(length);
}

// Decodes in two passes: the first only counts what the tokens produce, the second writes it. A
// short block whose header claims 4 GiB is thus refused before the output is reserved.
PyObject* decompress_block(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"block", nullptr};
    InputBuffer block;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*:decompress_block", keyword_list(keywords),
                                     block.view())) {
        return nullptr;
    }
    if (!looks_like_block(block)) return raise_error("not a zeltra block", ZELTRA_ERROR_NOT_A_FRAME);
    const std::uint32_t size = zeltra_get_uncompressed_size(block.data());
    // Memory for the size the header claims only once the tokens make it.
    const std::uint32_t made = without_gil([&] { return zeltra_decoded_size(block.data(), block_length(block)); });
    if (made != size) return raise_error("damaged block", ZELTRA_ERROR_DAMAGED_BLOCK);
    OutputBytes data;
    if (!data.reserve(size)) return nullptr;
    const std::uint32_t decoded = without_gil([&] {
        return zeltra_decompress_bounded(block.data(), block_length(block), data.data(), size);
    });
    // A result of 0 is refused even when the header also says 0, so equality with size alone is
    // not enough.
    if (decoded == 0 || decoded != size) return raise_error("damaged block", ZELTRA_ERROR_DAMAGED_BLOCK);
    return data.finish(decoded);
}

PyObject* block_uncompressed_size(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"block", nullptr};
    InputBuffer block;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*:block_uncompressed_size",
                                     keyword_list(keywords), block.view())) {
        return nullptr;
    }
    if (!looks_like_block(block)) return raise_error("not a zeltra block", ZELTRA_ERROR_NOT_A_FRAME);
    return PyLong_FromUnsignedLong(zeltra_get_uncompressed_size(block.data()));
}

// For example, with an uncompressed size of 1000, a margin of 20 and a block of 600 bytes, the
// buffer takes 1020 bytes and the block starts at byte 420.
PyObject* inplace_margin(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"block", nullptr};
    InputBuffer block;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*:inplace_margin", keyword_list(keywords),
                                     block.view())) {
        return nullptr;
    }
    if (!looks_like_block(block)) return raise_error("not a zeltra block", ZELTRA_ERROR_NOT_A_FRAME);
    const std::uint32_t margin = without_gil(
        [&] { return zeltra_decompress_inplace_margin(block.data(), block_length(block)); });
    if (margin == UINT32_MAX) return raise_error("damaged block", ZELTRA_ERROR_DAMAGED_BLOCK);
    return PyLong_FromUnsignedLong(margin);
}

// Must stay in static storage, as the function objects Python creates point into it. The null
// entry ends the table.
PyMethodDef block_methods[] = {
    {"compress_block", as_method(compress_block), METH_VARARGS | METH_KEYWORDS,
     "compress_block(data, level=9)\n--\n\n"
     "Compress data into one self-describing block: a 10-byte header (magic,\n"
     "uncompressed size, checksum) and the coded stream, at most 4 GiB of data.\n"
     "Returns None when the block would not be smaller than the data, as for an\n"
     "empty input, a few bytes or random data: keep the data as it is then."},
    {"decompress_block", as_method(decompress_block), METH_VARARGS | METH_KEYWORDS,
     "decompress_block(block)\n--\n\n"
     "Decode one block from any source with the bounded decoder, which never\n"
     "reads or writes outside its buffers, and check its checksum. Bytes after\n"
     "the block's end are not read. Memory for the size its header claims is\n"
     "taken only once its tokens have shown that they make it. Raises\n"
     "ZeltraError for anything else."},
    {"block_uncompressed_size", as_method(block_uncompressed_size), METH_VARARGS | METH_KEYWORDS,
     "block_uncompressed_size(block)\n--\n\n"
     "The uncompressed size that the block's header gives; checks nothing else."},
    {"inplace_margin", as_method(inplace_margin), METH_VARARGS | METH_KEYWORDS,
     "inplace_margin(block)\n--\n\n"
     "The fewest bytes beyond the uncompressed size that a buffer needs so that\n"
     "the block, copied to the buffer's end, can be decoded in place into its\n"
     "start (by the library's C interface). Raises ZeltraError for a damaged\n"
     "block."},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

bool add_block_functions(PyObject* module) { return PyModule_AddFunctions(module, block_methods) == 0; }

}  // namespace zeltra::python
