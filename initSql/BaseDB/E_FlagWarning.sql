CREATE TABLE E_FlagWarning (
    ID INTEGER PRIMARY KEY,
    FlagCategory INTEGER,
    ParaID INTEGER,
    IsUpper INTEGER,
    Value REAL
);
INSERT INTO E_FlagWarning VALUES (0, 0, 0, 1, 2.5);
INSERT INTO E_FlagWarning VALUES (1, 0, 0, 0, 18.0);
INSERT INTO E_FlagWarning VALUES (2, 0, 1, 1, 0.8);
INSERT INTO E_FlagWarning VALUES (3, 0, 1, 0, 4.0);
INSERT INTO E_FlagWarning VALUES (4, 0, 2, 0, 1.8);
INSERT INTO E_FlagWarning VALUES (5, 0, 3, 0, 1.5);
INSERT INTO E_FlagWarning VALUES (6, 0, 4, 0, 0.7);
INSERT INTO E_FlagWarning VALUES (7, 0, 5, 0, 0.2);
INSERT INTO E_FlagWarning VALUES (8, 0, 6, 1, 1.0);
INSERT INTO E_FlagWarning VALUES (9, 0, 6, 0, 11.0);
INSERT INTO E_FlagWarning VALUES (10, 0, -1, -1, -1);
INSERT INTO E_FlagWarning VALUES (11, 1, 13, 0, 6.5);
INSERT INTO E_FlagWarning VALUES (12, 1, 16, 1, 70.0);
INSERT INTO E_FlagWarning VALUES (13, 1, 16, 0, 110.0);
INSERT INTO E_FlagWarning VALUES (14, 1, 14, 1, 90.0);
INSERT INTO E_FlagWarning VALUES (15, 1, 18, 0, 380.0);
INSERT INTO E_FlagWarning VALUES (16, 2, 21, 1, 60.0);
INSERT INTO E_FlagWarning VALUES (17, 2, 21, 0, 600.0);
