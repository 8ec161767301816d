#pragma once

#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace hv {

// A service of the test's own on a message bus: one object at a path that
// answers the methods of one interface (given as introspection XML) through
// the handler, under a well-known name it owns; it also emits signals. Its
// calls arrive through GLib's main context.
// Returns once the bus has handled what the process's shared connection to
// it sent before (a watch's subscriptions among it); false when it did not
// answer. Takes over the reference.
bool roundTrip(GDBusConnection* bus);

class FakeBusService {
public:
    // The method's reply (a tuple, or nullptr for none) from its name and parameters.
    using MethodHandler = std::function<GVariant*(const std::string& method, GVariant* parameters)>;
    FakeBusService(const std::string& busAddress, const std::string& name, const std::string& path,
                   const char* interfaceXml, MethodHandler handler);
    ~FakeBusService();
    FakeBusService(const FakeBusService&) = delete;
    FakeBusService& operator=(const FakeBusService&) = delete;

    // The bus name is ours.
    bool isServing() const { return owned_; }
    // The signal (its parameters a tuple, or nullptr) from the object at the path.
    bool emit(const std::string& path, const std::string& interface, const std::string& signal, GVariant* parameters);

private:
    static void called(GDBusConnection*, const char*, const char*, const char*, const char* method, void* parameters,
                       void* invocation, void* self);
    bool requestName(const std::string& name);

    MethodHandler handler_;
    GDBusConnection* bus_ = nullptr;
    unsigned registration_ = 0;
    bool owned_ = false;
};

}  // namespace hv
