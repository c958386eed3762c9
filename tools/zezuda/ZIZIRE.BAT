@ECHO OFF
REM Hangs up the line: DTR on COM1 drops for a moment.
ZEZUDA -HANGUP
