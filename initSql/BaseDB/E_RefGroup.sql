-- Ages in hours (a year is 8760). Group 0 is the built-in group for every age (0 < age <= 999 years)
-- and gender, its name and band fixed. Group 1, adults over 18 years, is the default group.
CREATE TABLE E_RefGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT,
    IsDefault INTEGER DEFAULT 0,
    AgeLower INTEGER DEFAULT 0,
    AgeLowerUnit INTEGER DEFAULT 0,
    AgeUpper INTEGER DEFAULT 0,
    AgeUpperUnit INTEGER DEFAULT 0,
    Gender TEXT DEFAULT '',
    IsDeleted INTEGER DEFAULT 0,
    RefRangeID INTEGER
);
INSERT INTO E_RefGroup (GroupID, GroupName, IsDefault, AgeLower, AgeLowerUnit, AgeUpper, AgeUpperUnit, Gender, IsDeleted, RefRangeID) VALUES (0, 'General', 0, 0, 0, 8751240, 0, '', 0, 1);
INSERT INTO E_RefGroup (GroupID, GroupName, IsDefault, AgeLower, AgeLowerUnit, AgeUpper, AgeUpperUnit, Gender, IsDeleted, RefRangeID) VALUES (1, 'Adult', 1, 157680, 0, 8751240, 0, '', 0, 2);
