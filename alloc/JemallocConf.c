/* Allocator settings of the executables, read by jemalloc when it starts.
 *
 * A batch run allocates a few large buffers per picture (the decoded picture,
 * a progressive JPEG's coefficient store, the frame) and frees them again a
 * moment later. With the system allocator every one of them comes fresh from
 * the kernel, page by page: a run over a folder of photos spends a fifth of
 * its time in page faults, and freed memory of one thread stays with that
 * thread's arena. jemalloc keeps freed pages for a short while for the next
 * picture (dirty_decay_ms), backs them with transparent huge pages (thp), and
 * one arena serves every thread, so that memory freed by one rendering thread
 * is reused by the other (the few thousand allocations of a run never contend).
 */
const char* malloc_conf = "thp:always,narenas:1,dirty_decay_ms:500,muzzy_decay_ms:0";
