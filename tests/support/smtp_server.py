#!/usr/bin/env python3
"""A real SMTP server for the Quorvis tests (Debian's aiosmtpd).

Listens on 127.0.0.1 at a port the system picks and prints "PORT <n>" once it
accepts connections. Every message it accepts is written to the folder as
<n>.eml (the bytes received) and <n>.json (envelope and session). The control
file, read at every RCPT, lists addresses to refuse for good (550) and
addresses to put off (451). It ends when its standard input closes.
"""

import argparse
import asyncio
import json
import os
import ssl
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, folder, control):
        self.folder = folder
        self.control = control
        self.count = 0

    def rules(self):
        try:
            with open(self.control, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        rules = self.rules()
        lowered = address.lower()
        if lowered in [a.lower() for a in rules.get("refuse", [])]:
            return "550 5.1.1 <%s>: Recipient address rejected: no such mailbox here" % address
        if lowered in [a.lower() for a in rules.get("later", [])]:
            return "451 4.2.1 <%s>: Mailbox busy, try again later" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "%04d" % self.count)
        content = envelope.original_content or envelope.content
        with open(base + ".tmp", "wb") as f:
            f.write(content)
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None,
            "authenticated": bool(session.authenticated),
            "helo": session.host_name or "",
        }
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump(info, f)
        os.replace(base + ".tmp", base + ".eml")
        return "250 2.0.0 Message accepted for delivery"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--control", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--require-starttls", action="store_true")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False)

    handler = Handler(args.folder, args.control)

    def factory():
        options = {"hostname": "localhost", "decode_data": False}
        if context is not None and not args.implicit_tls:
            options["tls_context"] = context
            options["require_starttls"] = args.require_starttls
        if args.user:
            options["authenticator"] = authenticate
            options["auth_required"] = True
            options["auth_require_tls"] = True
        return SMTP(handler, **options)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(factory, "127.0.0.1", 0, ssl=context if args.implicit_tls else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)

    def watch_input():
        sys.stdin.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=watch_input, daemon=True).start()
    loop.run_forever()


if __name__ == "__main__":
    main()
