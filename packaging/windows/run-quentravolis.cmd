@echo off
rem Runs quentravolis in this window and keeps the window open afterwards,
rem so that a double click shows the design until a key is pressed.
"%~dp0quentravolis.exe"
echo.
pause
