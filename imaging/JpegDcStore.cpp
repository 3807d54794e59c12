#include "imaging/JpegDcStore.h"

#include <cstring>

#include <jerror.h>

namespace pixolt::jpeg {

namespace {

struct DcArray {
    DcArray* next;
    JDIMENSION blocksPerRow;
    JDIMENSION rows;
    JDIMENSION maxAccess;
    JCOEF* dc;          // rows x blocksPerRow, one a block
    JBLOCKARRAY window; // maxAccess rows of blocksPerRow blocks
    JDIMENSION first;   // the block rows the window holds now
    JDIMENSION count;   // none when 0
    bool dirty;         // written since it was filled
};

struct DcStore {
    void (*realizeOwn)(j_common_ptr cinfo);
    DcArray* arrays;
};

DcStore* StoreOf(j_common_ptr cinfo) {
    return static_cast<DcStore*>(cinfo->client_data);
}

size_t BlockIndex(const DcArray& a, JDIMENSION row, JDIMENSION block) {
    return size_t(row) * a.blocksPerRow + block;
}

void SaveWindow(DcArray& a) {
    if (!a.dirty) return;
    for (JDIMENSION r = 0; r < a.count; ++r)
        for (JDIMENSION b = 0; b < a.blocksPerRow; ++b)
            a.dc[BlockIndex(a, a.first + r, b)] = a.window[r][b][0];
    a.dirty = false;
}

void FillWindow(DcArray& a, JDIMENSION first, JDIMENSION count) {
    for (JDIMENSION r = 0; r < count; ++r) {
        std::memset(a.window[r], 0, size_t(a.blocksPerRow) * sizeof(JBLOCK));
        for (JDIMENSION b = 0; b < a.blocksPerRow; ++b)
            a.window[r][b][0] = a.dc[BlockIndex(a, first + r, b)];
    }
    a.first = first;
    a.count = count;
}

jvirt_barray_ptr RequestArray(j_common_ptr cinfo, int pool, boolean, JDIMENSION blocksPerRow,
                              JDIMENSION rows, JDIMENSION maxAccess) {
    if (pool != JPOOL_IMAGE) ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    auto* a =
        static_cast<DcArray*>((*cinfo->mem->alloc_small)(cinfo, JPOOL_IMAGE, sizeof(DcArray)));
    std::memset(a, 0, sizeof *a);
    a->blocksPerRow = blocksPerRow;
    a->rows = rows;
    a->maxAccess = maxAccess;
    DcStore* store = StoreOf(cinfo);
    a->next = store->arrays;
    store->arrays = a;
    return reinterpret_cast<jvirt_barray_ptr>(a);
}

void RealizeArrays(j_common_ptr cinfo) {
    DcStore* store = StoreOf(cinfo);
    store->realizeOwn(cinfo); // any arrays of libjpeg's own kind
    for (DcArray* a = store->arrays; a; a = a->next) {
        if (a->dc) continue;
        const size_t blocks = size_t(a->rows) * a->blocksPerRow;
        a->dc = static_cast<JCOEF*>(
            (*cinfo->mem->alloc_large)(cinfo, JPOOL_IMAGE, blocks * sizeof(JCOEF)));
        // A file that ends before a component's DC scan shows it flat.
        std::memset(a->dc, 0, blocks * sizeof(JCOEF));
        a->window = static_cast<JBLOCKARRAY>(
            (*cinfo->mem->alloc_small)(cinfo, JPOOL_IMAGE, a->maxAccess * sizeof(JBLOCKROW)));
        auto* blocks0 = static_cast<JBLOCKROW>((*cinfo->mem->alloc_large)(
            cinfo, JPOOL_IMAGE, size_t(a->maxAccess) * a->blocksPerRow * sizeof(JBLOCK)));
        for (JDIMENSION r = 0; r < a->maxAccess; ++r)
            a->window[r] = blocks0 + size_t(r) * a->blocksPerRow;
    }
}

JBLOCKARRAY AccessArray(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION first,
                        JDIMENSION count, boolean writable) {
    DcArray& a = *reinterpret_cast<DcArray*>(ptr);
    if (!a.dc || count > a.maxAccess || first > a.rows || count > a.rows - first)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (a.count == 0 || first != a.first || count > a.count) {
        SaveWindow(a);
        FillWindow(a, first, count);
    }
    if (writable) a.dirty = true;
    return a.window;
}

} // namespace

void KeepDcOnly(j_decompress_ptr cinfo) {
    auto common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* store =
        static_cast<DcStore*>((*cinfo->mem->alloc_small)(common, JPOOL_IMAGE, sizeof(DcStore)));
    store->realizeOwn = cinfo->mem->realize_virt_arrays;
    store->arrays = nullptr;
    cinfo->client_data = store;
    cinfo->mem->request_virt_barray = RequestArray;
    cinfo->mem->realize_virt_arrays = RealizeArrays;
    cinfo->mem->access_virt_barray = AccessArray;
}

} // namespace pixolt::jpeg
