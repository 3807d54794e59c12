/* Allocator settings of the executables, read by jemalloc when it starts.
 *
 * A batch run allocates a few large buffers per picture (a progressive JPEG's
 * coefficient store, the frame, the encoder's output) and frees them again a
 * moment later. With the system allocator every one of them comes fresh from
 * the kernel a 4 KiB page at a time: a run over a folder of photos spent a
 * fifth of its processor time in page faults, and memory freed by one thread
 * stayed with that thread's arena. Here one arena serves every thread (the
 * few thousand allocations of a run never contend), freed pages go back to
 * the system at once (dirty_decay_ms 0: the run's peak memory stays that of
 * the pictures in work), and transparent huge pages make taking them again
 * cheap: one fault per 2 MiB. Keeping freed pages for half a second instead
 * was 10% faster on 28 photos but held 10 MiB more at the peak.
 */
const char* malloc_conf = "thp:always,narenas:1,dirty_decay_ms:0,muzzy_decay_ms:0";
