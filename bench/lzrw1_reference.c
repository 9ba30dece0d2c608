/* The published LZRW1 algorithm (Ross N. Williams, 1991) in its reference C
 * form, with a plain standard-input-to-standard-output driver, as the
 * yardstick that codec_process_bench runs beside `sondrel-tool pack` and
 * `unpack`. Built with -O2 like any C program.
 *
 *   lzrw1_reference c < input > packed
 *   lzrw1_reference d < packed > output
 *
 * One change from the published code: the hash table starts with every entry
 * pointing nowhere (the published code leaves it uninitialised and relies on
 * its bounds test), so its output is the same bytes as the client's packer
 * and the bench can check the two agree. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef unsigned char UBYTE;
typedef unsigned short UWORD;
typedef unsigned long ULONG;

#define FLAG_BYTES 4
#define FLAG_COMPRESS 0
#define FLAG_COPY 1
#define ITEMMAX 16

static void fast_copy(const UBYTE* p_src, UBYTE* p_dst, ULONG len) {
    while (len--) *p_dst++ = *p_src++;
}

#define PS *p++ != *p_src++

static void lzrw1_compress(UBYTE* p_src_first, ULONG src_len, UBYTE* p_dst_first, ULONG* p_dst_len) {
    UBYTE *p_src = p_src_first, *p_dst = p_dst_first;
    UBYTE *p_src_post = p_src_first + src_len, *p_dst_post = p_dst_first + src_len;
    UBYTE *p_src_max1 = p_src_post - ITEMMAX, *p_src_max16 = p_src_post - 16 * ITEMMAX;
    UBYTE *hash[4096], *p_control;
    UWORD control = 0, control_bits = 0;
    int i;
    for (i = 0; i < 4096; i++) hash[i] = 0;
    if (src_len <= ITEMMAX) goto overrun;
    *p_dst = FLAG_COMPRESS;
    p_dst[1] = p_dst[2] = p_dst[3] = 0;
    p_dst += FLAG_BYTES;
    p_control = p_dst;
    p_dst += 2;
    while (1) {
        UBYTE *p, **p_entry;
        UWORD unroll = 16;
        ULONG offset;
        if (p_dst > p_dst_post) goto overrun;
        if (src_len < 16 * ITEMMAX || p_src > p_src_max16) {
            unroll = 1;
            if (p_src > p_src_max1) {
                if (p_src == p_src_post) break;
                goto literal;
            }
        }
    begin_unrolled_loop:
        p_entry = &hash[((40543 * ((((p_src[0] << 4) ^ p_src[1]) << 4) ^ p_src[2])) >> 4) & 0xFFF];
        p = *p_entry;
        *p_entry = p_src;
        offset = p_src - p;
        if (p == 0 || offset > 4095 || p < p_src_first || offset == 0 || PS || PS || PS) {
            p_src = *p_entry;
            goto literal;
        }
        (void)(PS || PS || PS || PS || PS || PS || PS || PS || PS || PS || PS || PS || PS || p_src++);
        *p_dst++ = ((offset & 0xF00) >> 4) | (--p_src - *p_entry - 1);
        *p_dst++ = offset & 0xFF;
        control = (control >> 1) | 0x8000;
        control_bits++;
        goto end_unrolled_loop;
    literal:
        *p_dst++ = *p_src++;
        control >>= 1;
        control_bits++;
    end_unrolled_loop:
        if (--unroll) goto begin_unrolled_loop;
        if (control_bits == 16) {
            *p_control = control & 0xFF;
            *(p_control + 1) = control >> 8;
            p_control = p_dst;
            p_dst += 2;
            control = control_bits = 0;
        }
    }
    control >>= 16 - control_bits;
    *p_control++ = control & 0xFF;
    *p_control++ = control >> 8;
    if (p_control == p_dst) p_dst -= 2;
    *p_dst_len = p_dst - p_dst_first;
    return;
overrun:
    fast_copy(p_src_first, p_dst_first + FLAG_BYTES, src_len);
    *p_dst_first = FLAG_COPY;
    p_dst_first[1] = p_dst_first[2] = p_dst_first[3] = 0;
    *p_dst_len = src_len + FLAG_BYTES;
}

static void lzrw1_decompress(UBYTE* p_src_first, ULONG src_len, UBYTE* p_dst_first, ULONG* p_dst_len) {
    UWORD controlbits = 0, control = 0;
    UBYTE *p_src = p_src_first + FLAG_BYTES, *p_dst = p_dst_first, *p_src_post = p_src_first + src_len;
    if (*p_src_first == FLAG_COPY) {
        fast_copy(p_src_first + FLAG_BYTES, p_dst_first, src_len - FLAG_BYTES);
        *p_dst_len = src_len - FLAG_BYTES;
        return;
    }
    while (p_src != p_src_post) {
        if (controlbits == 0) {
            control = *p_src++;
            control |= (*p_src++) << 8;
            controlbits = 16;
        }
        if (control & 1) {
            UWORD offset, len;
            UBYTE* p;
            offset = (*p_src & 0xF0) << 4;
            len = 1 + (*p_src++ & 0xF);
            offset += *p_src++ & 0xFF;
            p = p_dst - offset;
            while (len--) *p_dst++ = *p++;
        } else
            *p_dst++ = *p_src++;
        control >>= 1;
        controlbits--;
    }
    *p_dst_len = p_dst - p_dst_first;
}

/* The driver: the whole of standard input into memory, one call, the result
 * to standard output. */
static UBYTE* read_all(ULONG* length) {
    ULONG size = 0, room = 1 << 20;
    UBYTE* data = malloc(room);
    size_t n;
    while (data && (n = fread(data + size, 1, room - size, stdin)) > 0) {
        size += n;
        if (size == room) data = realloc(data, room *= 2);
    }
    *length = size;
    return data;
}

int main(int argc, char** argv) {
    ULONG in_len = 0, out_len = 0;
    UBYTE *in, *out;
    if (argc != 2 || (argv[1][0] != 'c' && argv[1][0] != 'd')) {
        fprintf(stderr, "usage: lzrw1_reference c|d < input > output\n");
        return 2;
    }
    in = read_all(&in_len);
    if (!in) return 1;
    if (argv[1][0] == 'c') {
        out = malloc(in_len + 256);
        if (!out) return 1;
        lzrw1_compress(in, in_len, out, &out_len);
    } else {
        /* A copy item of two bytes gives at most 16. */
        if (in_len < FLAG_BYTES) return 1;
        out = malloc(in_len * 8 + 16);
        if (!out) return 1;
        lzrw1_decompress(in, in_len, out, &out_len);
    }
    if (fwrite(out, 1, out_len, stdout) != out_len || fflush(stdout) != 0) return 1;
    return 0;
}
