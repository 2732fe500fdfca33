#!/usr/bin/env python3
"""Reads a delivered mail the way a mail program does, with Python's email
package, and prints what it found as one JSON object: the defects the parser
noted in any part, the decoded headers, the text and each attachment's name,
type and decoded bytes (hex)."""
import email
import email.policy
import json
import sys


def main(path):
    with open(path, "rb") as handle:
        message = email.message_from_binary_file(handle, policy=email.policy.default)
    defects = []
    attachments = []
    text = None
    for part in message.walk():
        defects.extend(type(defect).__name__ for defect in part.defects)
        for _, value in part.items():
            defects.extend(type(defect).__name__ for defect in getattr(value, "defects", ()))
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment" or part.get_filename():
            payload = part.get_payload(decode=True) or b""
            attachments.append({"filename": part.get_filename(), "type": part.get_content_type(),
                                "hex": payload.hex()})
        elif part.get_content_type() == "text/plain" and text is None:
            text = part.get_content()
    print(json.dumps({
        "defects": defects,
        "subject": str(message["subject"]),
        "from": str(message["from"]),
        "to": str(message["to"]),
        "text": text,
        "attachments": attachments,
    }))


if __name__ == "__main__":
    main(sys.argv[1])
