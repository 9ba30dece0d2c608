#pragma once
// Asks the cache for the line holding p, ahead of a read. The empty asm
// beside the hint gives it an effect the compiler must keep: otherwise a
// function that only looks a value up and asks for it may be judged to do
// nothing, and its calls dropped.

inline void AskCache(const void* p) {
    __builtin_prefetch(p);
    asm volatile("" : : "r"(p));
}
