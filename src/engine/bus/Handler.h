#pragma once

namespace tl {

struct BusMessage;

namespace detail {
template <class>
struct MemberOf;
template <class C, class R, class A>
struct MemberOf<R (C::*)(A)> {
    using type = C;
};
}  // namespace detail

// A subscriber: an object and one of its member functions. Two handlers are equal when both the
// object and the function match, so a freshly made handler unsubscribes an earlier one.
class Handler {
  public:
    using Thunk = void (*)(void*, const BusMessage&);

    template <auto Fn>
    static Handler of(typename detail::MemberOf<decltype(Fn)>::type* object) {
        using C = typename detail::MemberOf<decltype(Fn)>::type;
        return Handler(object, &thunk<C, Fn>);
    }

    void operator()(const BusMessage& m) const { thunk_(object_, m); }
    bool operator==(const Handler& o) const { return object_ == o.object_ && thunk_ == o.thunk_; }
    const void* object() const { return object_; }

  private:
    Handler(void* object, Thunk thunk) : object_(object), thunk_(thunk) {}

    template <class C, auto Fn>
    static void thunk(void* o, const BusMessage& m) {
        (static_cast<C*>(o)->*Fn)(m);
    }

    void* object_;
    Thunk thunk_;
};

}  // namespace tl
