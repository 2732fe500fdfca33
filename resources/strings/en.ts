<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message><source>all.back</source><translation>Back</translation></message>
    <message><source>intro.title</source><translation>WELCOME TO %@</translation></message>
    <message><source>intro.get_started</source><translation>Get started</translation></message>
</context>
</TS>
