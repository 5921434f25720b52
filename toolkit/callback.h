// TCallback: a callable held in two pointers, for the hooks every diagram object carries.
#pragma once
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

template <class Sig>
class TCallback;

// Holds what std::function holds, in 16 bytes instead of 32. A callable of one pointer's size
// that is trivially copied and destroyed (a lambda capturing `this`, which is what objects are
// given) sits inline; anything larger is kept in a std::function on the heap. An object has a
// dozen such hooks, and most are empty or hold one captured pointer.
template <class R, class... A>
class TCallback<R(A...)> {
 public:
  TCallback() = default;
  TCallback(std::nullptr_t) {}  // NOLINT: as std::function takes nullptr
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TCallback> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, A...>>>
  TCallback(F&& f) {  // NOLINT: as std::function takes a callable
    Set(std::forward<F>(f));
  }
  TCallback(const TCallback& o) { CopyFrom(o); }
  TCallback(TCallback&& o) noexcept : fInvoke(o.fInvoke), fStore(o.fStore) { o.fInvoke = nullptr; }
  TCallback& operator=(const TCallback& o) {
    if (this != &o) {
      TCallback copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  TCallback& operator=(TCallback&& o) noexcept {
    if (this != &o) {
      Reset();
      fInvoke = o.fInvoke;
      fStore = o.fStore;
      o.fInvoke = nullptr;
    }
    return *this;
  }
  TCallback& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TCallback> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, A...>>>
  TCallback& operator=(F&& f) {
    TCallback made(std::forward<F>(f));
    return *this = std::move(made);
  }
  ~TCallback() { Reset(); }

  explicit operator bool() const { return fInvoke != nullptr; }
  bool operator==(std::nullptr_t) const { return fInvoke == nullptr; }
  bool operator!=(std::nullptr_t) const { return fInvoke != nullptr; }
  R operator()(A... args) const { return fInvoke(fStore, std::forward<A>(args)...); }

 private:
  union TStore {
    void* Heap;
    alignas(void*) unsigned char Inline[sizeof(void*)];
  };
  using TInvoke = R (*)(const TStore&, A...);

  template <class F>
  static constexpr bool kInline =
      sizeof(F) <= sizeof(void*) &&
      alignof(F) <= alignof(void*) && std::is_trivially_copyable_v<F>&& std::is_trivially_destructible_v<F>;
  using THeld = std::function<R(A...)>;

  template <class F>
  static R InvokeInline(const TStore& s, A... args) {
    // The callable was placed in the inline bytes; its call operator may be non-const.
    F& f = *std::launder(reinterpret_cast<F*>(const_cast<unsigned char*>(s.Inline)));
    return f(std::forward<A>(args)...);
  }
  static R InvokeHeap(const TStore& s, A... args) {
    return (*static_cast<THeld*>(s.Heap))(std::forward<A>(args)...);
  }

  template <class F>
  void Set(F&& f) {
    using D = std::decay_t<F>;
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || std::is_same_v<D, THeld>) {
      if (!f) return;  // an empty function or null pointer is no callable
    }
    if constexpr (kInline<D>) {
      ::new (static_cast<void*>(fStore.Inline)) D(std::forward<F>(f));
      fInvoke = &InvokeInline<D>;
    } else {
      fStore.Heap = new THeld(std::forward<F>(f));
      fInvoke = &InvokeHeap;
    }
  }
  void CopyFrom(const TCallback& o) {
    fInvoke = o.fInvoke;
    if (fInvoke == &InvokeHeap)
      fStore.Heap = new THeld(*static_cast<const THeld*>(o.fStore.Heap));
    else
      fStore = o.fStore;
  }
  void Reset() {
    if (fInvoke == &InvokeHeap) delete static_cast<THeld*>(fStore.Heap);
    fInvoke = nullptr;
  }

  TInvoke fInvoke = nullptr;
  TStore fStore{};
};
