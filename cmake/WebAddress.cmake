# Checking the web addresses that a build gives the program.

# Sets `out_var` to an error text naming the setting `name` when `address` is
# not the root address of an http or https site, and to an empty text when it
# is. The address is written into the program as a string literal and into XML
# metadata, so only the characters of a host name, an IP address and a port are
# let through.
function(velmora_web_address_error name address out_var)
    set(host "([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])")
    if(address MATCHES "^https?://${host}(:[0-9]+)?/$")
        set(${out_var} "" PARENT_SCOPE)
    else()
        string(CONCAT error
            "${name} is \"${address}\", which is not the root address of a web site. "
            "It must be http:// or https://, a host name or IP address, an optional "
            ":port, and the path \"/\" with nothing after it, for example "
            "https://www.example.org/")
        set(${out_var} "${error}" PARENT_SCOPE)
    endif()
endfunction()
