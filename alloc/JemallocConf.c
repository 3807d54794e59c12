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
 * are kept for five seconds before they go back, so that the next pictures'
 * buffers reuse them instead of taking (and having the kernel clear) new
 * ones: on 28 photos at two threads, against giving them back at once, the
 * system time fell from 0.5 s to 0.12 s, the run from 1.5 s to 1.35 s, and
 * the peak from about 215 to 185 MB. A picture large enough to be decoded
 * alone gives them back first.
 */
const char* malloc_conf = "thp:always,narenas:1,dirty_decay_ms:5000,muzzy_decay_ms:0";
