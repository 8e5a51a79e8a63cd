// Where the centre finds its outside services and how long it waits for them.
// Every value is a setting in "\config\services.ini" below the program folder,
// section [Services], with a built-in default, so that tests and the demo
// point the program at local stand-ins:
//   AddressResolver   host[:port] answering the service-address request
//   WebAddress        host[:port] of the web service until a resolved one is known
//   TimeService       full http address of the public time service
//   QuoteServer       IPv4 address of the quote server; QuotePort its port
//   ObjectStore       http address of the cloud object store
//   SmsSigningText    the text shared with the web service that signs SMS requests
//   ConnectTimeoutMs  bound of a connection attempt, RequestTimeoutMs of a whole request
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CServiceSettings {
public:
    // Reads the file now; a missing file or key gives the default.
    static CServiceSettings Load();
    static CString FilePath();

    CString AddressResolver;
    CString WebAddress;
    CString TimeService;
    CString QuoteServer;
    int QuotePort = 0;
    CString ObjectStore;
    CString SmsSigningText;
    DWORD ConnectTimeoutMs = 0;
    DWORD RequestTimeoutMs = 0;
};
