// The heap on the system's large pages.
#pragma once

// Sets the allocator up to grow its heap in large steps and asks the system to back the heap
// with its large (2 MiB) pages. Called once, early in the program's life; does nothing where
// the system offers no such pages.
void UseLargePagesForHeap();

// Extends that request to what the heap has grown by since the last call. Cheap (no system call
// unless the heap grew): code that makes many objects calls it now and then.
void KeepHeapOnLargePages();
