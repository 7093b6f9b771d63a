{ Dates }

const
  { Whether date-times are in local time on this side. On the wire they are in UTC. }
  ConvertUTC = %ConvertUTC%;

type
  { How many days local time is ahead of UTC at a moment. }
  TUtcOffsetFunction = function(aUtc: TDateTime): double;

var
  { For ConvertUTC. If it is not set, the offset is taken from the system's file times, which must then count
    seconds since 1970, as they do on POSIX systems. }
  UtcOffsetAt: TUtcOffsetFunction = nil;

{ RFC 3339. Text that is not a date gives 0. }
function DateOfText(const aText: string): TDateTime;
function DateTimeOfText(const aText: string): TDateTime;
function TextOfDate(aValue: TDateTime): string;
function TextOfDateTime(aValue: TDateTime): string;

implementation

{ Dates }

const
  UnixEpoch = 25569;
  SecondsPerDay = 86400;

{ Before day 0 the fraction of a TDateTime still counts forwards, so it cannot simply be added to. }
function AddDays(aValue: TDateTime; aDays: double): TDateTime;
var
  LDays: double;
begin
  LDays := Trunc(aValue) + Abs(Frac(aValue)) + aDays;
  if Frac(LDays) < 0 then
    Result := Trunc(LDays) - 2 - Frac(LDays)
  else
    Result := LDays;
end;

function UtcOffset(aUtc: TDateTime): double;
var
  LSeconds: Int64;
begin
  LSeconds := Round((aUtc - UnixEpoch) * SecondsPerDay);
  if Assigned(UtcOffsetAt) then
    Result := UtcOffsetAt(aUtc)
  else
    Result := Round((FileDateToDateTime(LSeconds) - UnixEpoch) * SecondsPerDay - LSeconds) / SecondsPerDay;
end;

function DateOfText(const aText: string): TDateTime;
var
  LYear, LMonth, LDay: integer;
begin
  LYear := DigitsAt(aText, 1, 4, 10);
  LMonth := DigitsAt(aText, 6, 2, 10);
  LDay := DigitsAt(aText, 9, 2, 10);
  if (LYear < 1) or (LMonth < 1) or (LDay < 1) or not TryEncodeDate(LYear, LMonth, LDay, Result) then
    Result := 0;
end;

{ The seconds that "hh:mm" stands for, or 0 if it is not there. }
function ClockSecondsAt(const aText: string; aStart: integer): integer;
begin
  Result := 0;
  if (DigitsAt(aText, aStart, 2, 10) >= 0) and (DigitsAt(aText, aStart + 3, 2, 10) >= 0) then
    Result := DigitsAt(aText, aStart, 2, 10) * 3600 + DigitsAt(aText, aStart + 3, 2, 10) * 60;
end;

function DateTimeOfText(const aText: string): TDateTime;
var
  LSeconds, LWeight: double;
  LPosition: integer;
begin
  Result := DateOfText(aText);
  if (Result = 0) or (DigitsAt(aText, 18, 2, 10) < 0) then
    Exit;
  LSeconds := ClockSecondsAt(aText, 12) + DigitsAt(aText, 18, 2, 10);
  LPosition := 20;
  if Copy(aText, LPosition, 1) = '.' then
  begin
    LWeight := 1;
    Inc(LPosition);
    while DigitsAt(aText, LPosition, 1, 10) >= 0 do
    begin
      LWeight := LWeight / 10;
      LSeconds := LSeconds + LWeight * DigitsAt(aText, LPosition, 1, 10);
      Inc(LPosition);
    end;
  end;
  if Copy(aText, LPosition, 1) = '+' then
    LSeconds := LSeconds - ClockSecondsAt(aText, LPosition + 1)
  else if Copy(aText, LPosition, 1) = '-' then
    LSeconds := LSeconds + ClockSecondsAt(aText, LPosition + 1);
  Result := AddDays(Result, LSeconds / SecondsPerDay);
  if ConvertUTC then
    Result := AddDays(Result, UtcOffset(Result));
end;

function TextOfDate(aValue: TDateTime): string;
begin
  Result := FormatDateTime('yyyy"-"mm"-"dd', aValue);
end;

function TextOfDateTime(aValue: TDateTime): string;
begin
  if ConvertUTC then
    aValue := AddDays(aValue, -UtcOffset(aValue - UtcOffset(aValue)));
  Result := FormatDateTime('yyyy"-"mm"-"dd"T"hh":"nn":"ss"."zzz"Z"', aValue);
end;
