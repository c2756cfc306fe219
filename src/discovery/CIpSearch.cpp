#include "discovery/CIpSearch.h"

#include "discovery/NetworkSearch.h"
#include "discovery/PrinterMibClient.h"
#include "platform/net/Ipv4Address.h"

namespace pdv {

CIpSearch::CIpSearch(std::span<const uint8_t, 4> address, const SearchRequest& request)
    : request_(request) {
    address_ = FormatIPv4(address);
}

CIpSearch::~CIpSearch() {
    PostQuit(0);
    WaitFor(*this);
}

bool CIpSearch::InitInstance() {
    PrinterMibClient client;  // the client's own time-out
    client.Community = request_.Community;
    std::vector<PrinterAnswer> answers;
    client.FindPrintersAt(address_.view(), answers);
    for (const PrinterAnswer& answer : answers) {
        // At an address the user named, a description that holds a model name is enough.
        const int model = FindModelWithin(request_.Models, answer.Description.view());
        if (model >= 0) Results.push_back(MakeNetworkFind(answer, model));
    }
    ResultCount = static_cast<int32_t>(Results.size());
    Done = 1;
    DoneEvent.Set();
    return true;
}

}  // namespace pdv
