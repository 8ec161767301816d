#include "Classes/library/HVRadios.h"

#include "Classes/server/HVCometdLoader.h"
#include "Classes/values/NSDictionaryHovra.h"

namespace hv {

namespace {

constexpr size_t kRadioCommandsCapacity = 30;

Value& radioCommandsList() {
    static auto* commands = new Value();
    return *commands;
}

}  // namespace

HVRadios::HVRadios() : musicServicesStart_([this] { requestor()->startLoading(); }, RunLoop::main()) {}

const Value& HVRadios::radioCommands() { return radioCommandsList(); }

Value HVRadios::storedCopyOf(const Value& givenRows) {
    additionalItems_ = givenRows;
    return Value();
}

// The radios while the first page is awaited, the music services after.
Value HVRadios::cmdLoadDict() const {
    return Value::dictionary(
        {{"cmd", Value::array({newRequest() ? "radios" : "music_services"})}, {"params", Value::dictionary()}});
}

std::string HVRadios::loopIdentifier() const { return newRequest() ? "radioss_loop" : "music_servicess_loop"; }

void HVRadios::setIncrements() {
    requestor()->setStartIncrement(HVCometdLoader::kDefaultStartIncrement, HVCometdLoader::kOnePageOnly);
}

void HVRadios::setNumentries(int) { HVBaseList::setNumentries(count()); }

void HVRadios::popList(const Value& reply) {
    Value page = arrayForKey(reply, loopIdentifier());
    if (newRequest()) {
        HVBaseList::popList(withAdditionalItems(reply));
        setNewRequest(false);
        prepareLoader();
        musicServicesStart_.schedule(kMusicServicesDelay);
    } else {
        HVBaseList::popList(reply);
    }
    collectRadioCommands(page);
}

Value HVRadios::withAdditionalItems(const Value& reply) const {
    if (!additionalItems_.isArray() || additionalItems_.count() == 0) return reply;
    Value rows = additionalItems_.mutableCopy();
    Value radios = arrayForKey(reply, loopIdentifier());
    for (const Value& row : radios.items()) rows.addObject(row);
    Value joined = reply.mutableCopy();
    joined.setObject(rows, loopIdentifier());
    return joined;
}

void HVRadios::collectRadioCommands(const Value& page) {
    Value& commands = radioCommandsList();
    if (!commands) commands = Value::arrayWithCapacity(kRadioCommandsCapacity);
    for (const Value& row : page.items()) {
        Value command = row.isDictionary() ? row.objectForKey("cmd") : Value();
        if (command && !commands.containsObject(command)) commands.addObject(command);
    }
}

// The owner hears of no failure: refused radios (a server without them
// closes the connection unanswered) leave the extra rows alone and the
// music services still asked for; otherwise the rows stay as they are and
// only the connection is no longer held for this list.
void HVRadios::popError(const std::string&, HVJSONRPCRequest*) {
    if (newRequest()) return popList(Value::dictionary({{loopIdentifier(), Value::array()}}));
    removeRunningTask();
}

void HVRadios::indexMake() {
    sections().clear();
    if (count() > 0) sections().push_back(std::make_shared<HVIndexElement>(0, numentries()));
}

void HVRadios::cancel() {
    musicServicesStart_.cancel();
    HVBaseList::cancel();
}

}  // namespace hv
