/* Allocator settings of the executables, read by jemalloc when it starts.
 *
 * A batch run allocates a few large buffers per picture (a progressive JPEG's
 * coefficient store, the frame, the encoder's output) and frees them again a
 * moment later. With the system allocator every one of them comes fresh from
 * the kernel a 4 KiB page at a time: a run over a folder of photos spent a
 * fifth of its processor time in page faults, and memory freed by one thread
 * stayed with that thread's arena. Here one arena serves every thread (the
 * few thousand allocations of a run never contend) and transparent huge pages
 * make taking pages from the system cheap: one fault per 2 MiB. Freed pages
 * are kept for a second before they go back, so that the next picture's
 * buffers reuse them: on 28 photos at two threads that halved the system time
 * (0.7 s of processor time to 0.3 s) for about 10 MiB more at the peak. A
 * picture large enough to be decoded alone gives them back first.
 */
const char* malloc_conf = "thp:always,narenas:1,dirty_decay_ms:1000,muzzy_decay_ms:0";
