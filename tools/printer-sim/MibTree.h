#pragma once

#include <map>

#include "SnmpMessage.h"

namespace pdv::sim {

// The objects one printer serves, kept in lexicographic OID order so GetNext is one lookup.
class MibTree {
  public:
    void Set(const Oid& oid, SnmpValue value) { objects_[oid] = std::move(value); }
    // Removes the object and everything below it.
    void RemoveSubtree(const Oid& prefix);

    const SnmpValue* Get(const Oid& oid) const;
    // The first object strictly after oid, or nullptr at the end of the tree.
    const std::pair<const Oid, SnmpValue>* GetNext(const Oid& oid) const;
    std::size_t Size() const { return objects_.size(); }

  private:
    std::map<Oid, SnmpValue> objects_;
};

// The agent's answer to one request, before any deliberate fault is applied: nullopt when a
// real agent would stay silent (undecodable datagram, not version 1, wrong community, not a
// request). maxSize bounds the encoded answer; beyond it the answer is tooBig.
std::optional<SnmpMessage> AnswerRequest(const MibTree& mib, const std::string& community,
                                         const SnmpMessage& request, std::size_t maxSize);

}  // namespace pdv::sim
