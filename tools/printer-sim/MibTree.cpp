/*
 * Answers SNMP requests from a per-printer table of objects held in a std::map ordered by OID. Get
 * is an exact lookup and GetNext takes the first key strictly greater. AnswerRequest runs each
 * binding of a request through one of these and builds a response. It gives up at the first
 * binding that fails, and it checks the encoded size only once the whole answer is built.
 */
#include "MibTree.h"

namespace pdv::sim {

// lower_bound lands on the prefix itself or on its first descendant, because a prefix sorts before
// everything it starts. The subtree is therefore one contiguous run, and erasing stops at the
// first key outside it.
void MibTree::RemoveSubtree(const Oid& prefix) {
    auto it = objects_.lower_bound(prefix);
    while (it != objects_.end() && OidStartsWith(it->first, prefix)) it = objects_.erase(it);
}

const SnmpValue* MibTree::Get(const Oid& oid) const {
    auto it = objects_.find(oid);
    return it == objects_.end() ? nullptr : &it->second;
}

const std::pair<const Oid, SnmpValue>* MibTree::GetNext(const Oid& oid) const {
    // upper_bound makes the result strictly greater, so a walk that passes back the OID it was
    // given always advances, even when that OID is absent from the tree.
    auto it = objects_.upper_bound(oid);
    return it == objects_.end() ? nullptr : &*it;
}

std::optional<SnmpMessage> AnswerRequest(const MibTree& mib, const std::string& community,
                                         const SnmpMessage& request, std::size_t maxSize) {
    // The version field 0 is SNMPv1 on the wire. Any other version, or a community that differs by
    // even one byte, gets no answer at all.
    if (request.version != 0 || request.community != community) return std::nullopt;
    if (request.pduType != kPduGet && request.pduType != kPduGetNext && request.pduType != kPduSet)
        return std::nullopt;

    SnmpMessage answer;
    answer.community = request.community;
    answer.requestId = request.requestId;
    answer.pduType = kPduResponse;

    // On any error the answer carries the request's bindings unchanged, with the 1-based index
    // of the first one that failed.
    auto fail = [&](int32_t status, int32_t index) {
        answer.errorStatus = status;
        answer.errorIndex = index;
        answer.varBinds = request.varBinds;
        return answer;
    };

    // A request with no bindings falls straight through and gets an empty response with no error.
    for (std::size_t i = 0; i < request.varBinds.size(); ++i) {
        const Oid& name = request.varBinds[i].name;
        const int32_t index = static_cast<int32_t>(i + 1);
        // A Set fails on its first binding with index 1, so no binding of a Set is ever looked at.
        if (request.pduType == kPduSet) return fail(kNoSuchName, index);  // all read-only
        if (request.pduType == kPduGet) {
            const SnmpValue* value = mib.Get(name);
            if (!value) return fail(kNoSuchName, index);
            answer.varBinds.push_back({name, *value});
        } else {
            const auto* next = mib.GetNext(name);
            if (!next) return fail(kNoSuchName, index);
            answer.varBinds.push_back({next->first, next->second});
        }
    }
    // The size check encodes the finished answer. When it is too big, the answer falls back to the
    // request's own bindings with errorIndex 0, as for an error that belongs to no single binding.
    if (EncodeSnmpMessage(answer).size() > maxSize) return fail(kTooBig, 0);
    return answer;
}

}  // namespace pdv::sim
